#pragma once
// The engine log: three levels, any number of sinks, safe from any thread.
//
// Every subsystem writes here; tests attach a CaptureSink to read what was written. Sinks are
// called in the order they were added, under the log's lock, so lines from several threads never
// interleave inside one sink. A sink must therefore not write to the log itself.
//
// Records keep their text as it was written. Whatever writes them out as lines (the
// standard-error sink, a terminal) escapes their control characters first
// (EscapeControlCharacters), since texts carry what servers and downloaded files sent: one record
// is always one line, and no text can forge another line or steer the terminal.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

std::string_view LogLevelName(LogLevel level);

// `text` with every control character written as an escape: "\n", "\r", "\t", "\x1b" (the other
// C0 controls, NUL and DEL alike) and "\u009b" (the C1 controls, as UTF-8 encodes them). Every
// other byte stays as it is, UTF-8 text included.
std::string EscapeControlCharacters(std::string_view text);

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string text;
    // Name of the engine object the line is about ("error with a context object"); empty if none.
    std::string context;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogRecord& record) = 0;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text, std::string_view context = {});
// Lines about an engine object: its name (a component's is its scene object's) goes into
// LogRecord::context; none leaves the context empty.
void Warning(std::string_view text, const Object* context);
void Error(std::string_view text, const Object* context);

namespace detail {
// Bit n set: a line at level n reaches someone. Kept up to date by the sink and standard-error
// settings, so that asking costs one load.
extern constinit std::atomic<unsigned> g_shownLevels;
}  // namespace detail

// Whether a line at `level` reaches anyone (a sink, or standard error at its level). Callers
// with a costly text check it first, so that nothing is built for a line no one sees.
inline bool Shows(LogLevel level) {
    return (detail::g_shownLevels.load(std::memory_order_relaxed) >> static_cast<unsigned>(level)) &
           1u;
}

void AddSink(std::shared_ptr<LogSink> sink);
void RemoveSink(const std::shared_ptr<LogSink>& sink);

// The standard-error sink is on from the start; lines below `level` are not printed there.
// `enabled == false` silences it (a program that draws its own screen does so).
void SetStderrLevel(LogLevel level);
void SetStderrEnabled(bool enabled);
}  // namespace Log

// Keeps every record it receives; for tests.
class CaptureSink : public LogSink {
public:
    void Write(const LogRecord& record) override;

    std::vector<LogRecord> Records() const;
    std::vector<std::string> Texts() const;
    // True if some record at `level` has exactly this text.
    bool Has(LogLevel level, std::string_view text) const;
    // True if some record's text contains `part`.
    bool Contains(std::string_view part) const;
    std::size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogRecord> m_records;
};

// Attaches a CaptureSink for the lifetime of the scope.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    CaptureSink& sink() { return *m_sink; }
    const CaptureSink* operator->() const { return m_sink.get(); }
    CaptureSink* operator->() { return m_sink.get(); }

private:
    std::shared_ptr<CaptureSink> m_sink;
};

}  // namespace engine
