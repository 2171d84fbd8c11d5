#!/usr/bin/env bash
# Times starts through scripts/run when build/server/ombrix-mcp is current, the
# start every client makes every day, against another version of that script
# on the same binary: from spawning `bash SCRIPT` with the PATH an app started
# from the Dock gets to reading the initialize reply. The two scripts take
# turns, so both see the same load.
#
#   git show 40fe4ba:scripts/run >/tmp/run.before
#   bash bench/run-start-bench.sh /tmp/run.before [STARTS]   # STARTS each, 20 by default
#
# The binary must be current (run `bash scripts/run </dev/null` first).
set -euo pipefail
cd "$(dirname "$0")/.."
other="${1:?usage: bash bench/run-start-bench.sh OTHER_SCRIPT [STARTS]}"
starts="${2:-20}"

# The other script sits beside this one, so that it finds the same checkout.
copy="$(mktemp scripts/run.other.XXXXXX)"
trap 'rm -f "$copy"' EXIT
cp "$other" "$copy"

load() { if [[ -r /proc/loadavg ]]; then cut -d' ' -f1 /proc/loadavg; else sysctl -n vm.loadavg | awk '{print $2}'; fi; }
echo "machine: $(getconf _NPROCESSORS_ONLN) cores, one-minute load $(load) at the start"

/usr/bin/perl -MTime::HiRes=time -MIPC::Open2 -e '
  my ($starts, $other, @scripts) = @ARGV;
  my %label = ($scripts[0] => "scripts/run", $scripts[1] => $other);
  my $initialize = q({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)
                 . q("capabilities":{},"clientInfo":{"name":"run-start-bench","version":"1"}}}) . "\n";
  my %times;
  for my $round (1 .. $starts) {
    for my $script (@scripts) {
      my $began = time;
      # The servers log to stderr; the errors here must still show.
      open(my $saved, ">&", \*STDERR) or die;
      open(STDERR, ">", "/dev/null") or die;
      my $pid = open2(my $out, my $in, "env", "-i", "PATH=/usr/bin:/bin:/usr/sbin:/sbin", "HOME=$ENV{HOME}",
                      "bash", $script);
      open(STDERR, ">&", $saved) or die;
      print $in $initialize;
      $in->flush;
      my $reply = <$out>;
      push @{$times{$script}}, (time - $began) * 1000;
      die "$script: no initialize reply\n" unless defined $reply && $reply =~ /"id":1/;
      close $in;
      waitpid $pid, 0;
    }
  }
  for my $script (@scripts) {
    my @sorted = sort { $a <=> $b } @{$times{$script}};
    printf "%-30s median %6.1f ms, min %6.1f, max %6.1f (%d starts)\n", $label{$script},
      $sorted[$#sorted / 2], $sorted[0], $sorted[-1], scalar @sorted;
  }' "$starts" "$other" scripts/run "$copy"

echo "one-minute load $(load) at the end"
