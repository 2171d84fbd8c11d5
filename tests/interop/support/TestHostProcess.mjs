// Runs the ombrix-test-host program: writes its script, waits until it
// listens, sends it commands (events, closing, new answers) and collects the
// bridge frames it reports, so that a test can look at what the server sent.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';

const waitLimitMilliseconds = 30000;

export class TestHostProcess {
  /// Starts the program on `socketPath` with `script` (see hostFixtures.mjs)
  /// and resolves once it listens.
  static async start({ binary, directory, socketPath, script }) {
    const scriptPath = path.join(directory, 'host-script.json');
    writeFileSync(scriptPath, JSON.stringify(script));
    const host = new TestHostProcess(spawn(binary, ['--socket', socketPath, '--script', scriptPath], {
      stdio: ['pipe', 'pipe', 'inherit'],
    }));
    await host.#listening;
    return host;
  }

  /// Every frame the host received so far, parsed, in order.
  frames = [];

  #child;
  #listening;
  #pendingCommands = [];
  #frameWaiters = [];

  constructor(child) {
    this.#child = child;
    this.#listening = new Promise((resolve, reject) => {
      child.once('error', reject);
      child.once('exit', (code) => reject(new Error(`ombrix-test-host ended early with status ${code}`)));
      createInterface({ input: child.stdout }).on('line', (line) => {
        const report = JSON.parse(line);
        if (report.report === 'listening') resolve();
        else this.#take(report);
      });
    });
  }

  #take(report) {
    if (report.report === 'frame') {
      this.frames.push(report.frame);
      this.#frameWaiters = this.#frameWaiters.filter((waiter) => !waiter());
    } else if (report.report === 'done' || report.report === 'failed') {
      // Commands are answered one by one, in the order they were sent.
      const pending = this.#pendingCommands.shift();
      if (report.report === 'done') pending?.resolve();
      else pending?.reject(new Error(`test host command ${report.command} failed: ${report.message}`));
    }
  }

  /// Sends one command and resolves once the host has carried it out.
  command(command) {
    return new Promise((resolve, reject) => {
      this.#pendingCommands.push({ resolve, reject });
      this.#child.stdin.write(`${JSON.stringify(command)}\n`);
    });
  }

  /// Writes an event frame to the server.
  pushEvent(topic, payload) {
    return this.command(payload === undefined ? { command: 'event', topic } : { command: 'event', topic, payload });
  }

  /// Replaces the answers for `method`: one answer, or a list answered call by call.
  answer(method, answer) {
    return this.command({ command: 'answer', method, answer });
  }

  /// Resolves with the frames received after the first `start` ones once there
  /// are `count` of them; rejects when they do not come in time.
  framesAfter(start, count) {
    return new Promise((resolve, reject) => {
      const check = () => {
        if (this.frames.length < start + count) return false;
        clearTimeout(timer);
        resolve(this.frames.slice(start));
        return true;
      };
      const timer = setTimeout(() => {
        this.#frameWaiters = this.#frameWaiters.filter((waiter) => waiter !== check);
        reject(new Error(`expected ${count} frames after frame ${start}, got ${JSON.stringify(this.frames.slice(start))}`));
      }, waitLimitMilliseconds);
      if (!check()) this.#frameWaiters.push(check);
    });
  }

  /// Ends the program (it removes its socket) and waits for it.
  async stop() {
    if (this.#child.exitCode !== null) return;
    const exited = once(this.#child, 'exit');
    this.#child.stdin.end();
    await exited;
  }
}
