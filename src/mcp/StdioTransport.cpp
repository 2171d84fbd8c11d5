#include "mcp/StdioTransport.h"

#include "core/errors/DescribedError.h"
#include "mcp/JsonRpcMessage.h"
#include "mcp/Session.h"
#include "mcp/StdinLineReader.h"
#include "mcp/StdoutWriter.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace ombrix::mcp {

namespace asio = boost::asio;

namespace {

// What passes between the reader thread and the loop. Shared, so a reader
// thread that outlives the transport (blocked in read) never touches freed state.
struct ReaderHandshake {
    enum class Decision { pending, readNext, stop };

    std::mutex mutex;
    std::condition_variable changed;
    Decision decision = Decision::pending;
    // Set when the transport goes away: the reader must not post any more.
    bool abandoned = false;
    bool readerExited = false;
};

// Leaves SIGTERM and SIGINT to the loop thread, so they never interrupt the
// blocking read (the line read after a signal must still be handled).
void blockTerminationSignalsInThisThread() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// A blank line between messages, as a client that ends lines with CRLF, or
// pads them, sends it: JSON whitespace and nothing else.
bool isBlank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

} // namespace

class StdioTransport::Implementation {
public:
    Implementation(asio::io_context& context, ServerHandler& handler, ErrorLog logError, int input, int output,
                   std::size_t maximumLineLength)
        : session(Session::create(handler)), context_(context), logError_(std::move(logError)),
          inputFileDescriptor_(input), maximumLineLength_(maximumLineLength), writer_(output),
          handshake_(std::make_shared<ReaderHandshake>()) {}

    ~Implementation() {
        bool readerExited = false;
        {
            std::lock_guard lock(handshake_->mutex);
            handshake_->abandoned = true;
            readerExited = handshake_->readerExited;
        }
        handshake_->changed.notify_all();
        if (reader_.joinable()) {
            // A reader still blocked in read cannot be joined; it exits with the process.
            readerExited ? reader_.join() : reader_.detach();
        }
        session->detachOutput();
    }

    void run() {
        session->attachOutput([this](const JsonValue& message) { writer_.write(message); });
        running_ = true;
        signals_.emplace(context_, SIGTERM, SIGINT);
        waitForSignal();
        work_.emplace(context_.get_executor());
        reader_ =
            std::thread(readLines, handshake_, context_.get_executor(), this, inputFileDescriptor_, maximumLineLength_);
        context_.run();
    }

    const std::shared_ptr<Session> session;

private:
    static void readLines(std::shared_ptr<ReaderHandshake> handshake, asio::io_context::executor_type executor,
                          Implementation* transport, int fileDescriptor, std::size_t maximumLineLength) {
        blockTerminationSignalsInThisThread();
        StdinLineReader reader(fileDescriptor, maximumLineLength);
        // Nothing here may end the process. The reader reports the lines it
        // cannot hold; anything else that fails (no memory even to hand a line
        // over) is tried again after a pause, going on with the next line.
        for (;;) {
            try {
                if (!handOverNextLine(*handshake, executor, transport, reader)) {
                    break;
                }
            } catch (...) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        std::lock_guard lock(handshake->mutex);
        handshake->readerExited = true;
    }

    // Reads one line, hands it to the loop and waits until the loop has
    // handled it. False once reading must stop.
    static bool handOverNextLine(ReaderHandshake& handshake, asio::io_context::executor_type executor,
                                 Implementation* transport, StdinLineReader& reader) {
        std::optional<StdinLine> line = reader.readLine();
        const bool endOfInput = !line;
        std::unique_lock lock(handshake.mutex);
        if (handshake.abandoned) {
            return false;
        }
        handshake.decision = ReaderHandshake::Decision::pending;
        asio::post(executor, [transport, line = std::move(line)]() mutable { transport->onLine(std::move(line)); });
        if (endOfInput) {
            return false;
        }
        handshake.changed.wait(lock, [&handshake] {
            return handshake.decision != ReaderHandshake::Decision::pending || handshake.abandoned;
        });
        return handshake.decision != ReaderHandshake::Decision::stop && !handshake.abandoned;
    }

    void onLine(std::optional<StdinLine> line) {
        if (!line) {
            finish();
        } else if (line->skippedBecause) {
            logError(*line->skippedBecause);
            lineDone();
        } else if (isBlank(line->text)) {
            lineDone();
        } else {
            asio::co_spawn(
                context_,
                [this, text = std::move(line->text)]() mutable -> asio::awaitable<void> {
                    try {
                        co_await answer(std::move(text));
                    } catch (...) {
                        // Whatever went wrong, the reader must be told to go on.
                        logError("unexpected failure");
                    }
                    lineDone();
                },
                asio::detached);
        }
    }

    asio::awaitable<void> answer(std::string text) {
        std::vector<JsonRpcMessage> messages;
        try {
            messages = decodeJsonRpcLine(text);
        } catch (const std::exception& error) {
            logError(descriptionOf(error));
            co_return;
        }
        text = std::string();
        std::optional<JsonValue> reply;
        try {
            reply = co_await session->handleLine(std::move(messages));
        } catch (const std::exception& error) {
            logError(descriptionOf(error));
        }
        if (reply) {
            try {
                writer_.write(*reply);
            } catch (const std::exception& error) {
                logError(descriptionOf(error));
            }
        }
    }

    // The running mark is looked at only here, before the next read.
    void lineDone() {
        {
            std::lock_guard lock(handshake_->mutex);
            handshake_->decision = running_ ? ReaderHandshake::Decision::readNext : ReaderHandshake::Decision::stop;
        }
        handshake_->changed.notify_all();
        if (!running_) {
            finish();
        }
    }

    void finish() {
        if (finished_) {
            return;
        }
        finished_ = true;
        session->detachOutput();
        work_.reset();
        context_.stop();
    }

    // The first signal marks the transport as stopping; later ones change nothing.
    void waitForSignal() {
        signals_->async_wait([this](const boost::system::error_code& error, int) {
            if (!error) {
                running_ = false;
                waitForSignal();
            }
        });
    }

    void logError(std::string_view description) const {
        if (logError_) {
            logError_("Error handling stdio message: " + std::string(description));
        }
    }

    asio::io_context& context_;
    ErrorLog logError_;
    int inputFileDescriptor_;
    std::size_t maximumLineLength_;
    StdoutWriter writer_;
    std::shared_ptr<ReaderHandshake> handshake_;
    std::optional<asio::signal_set> signals_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    std::thread reader_;
    bool running_ = false;
    bool finished_ = false;
};

StdioTransport::StdioTransport(asio::io_context& context, ServerHandler& handler, ErrorLog logError,
                               int inputFileDescriptor, int outputFileDescriptor, std::size_t maximumLineLength)
    : implementation_(std::make_unique<Implementation>(context, handler, std::move(logError), inputFileDescriptor,
                                                       outputFileDescriptor, maximumLineLength)) {}

StdioTransport::~StdioTransport() = default;

void StdioTransport::run() { implementation_->run(); }

void prepareStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) == -1) {
            const int opened = ::open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != descriptor) {
                ::dup2(opened, descriptor);
                ::close(opened);
            }
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace ombrix::mcp
