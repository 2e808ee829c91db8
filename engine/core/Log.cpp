/*
 * Sends log records to standard error and to the attached sinks. Write first asks the level mask,
 * without a lock, whether anyone wants the level; it then builds one record and, under a single
 * mutex, prints an escaped line and hands the unescaped record to the sinks. The functions that
 * change the sinks or the standard-error settings take the same mutex and must change the state
 * before they work the mask out again. CaptureSink stores records under its own mutex, and
 * ScopedLogCapture attaches one for a scope.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/core/Object.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::atomic<int> stderrLevel{static_cast<int>(LogLevel::Info)};
    std::atomic<bool> stderrEnabled{true};
};

// One bit for each LogLevel value; a fourth level needs a wider mask here and a higher loop bound
// in UpdateShownLevels.
constexpr unsigned kAllLevels = 0b111;

// Never destroyed: components may still log while static objects are torn down at exit.
LogState& State() {
    // The language runs this initialiser once, even when several threads log for the first time
    // together.
    static auto* state = new LogState();
    return *state;
}

// Works the shown levels out again; called under the log's lock after every change of the
// settings or the sinks.
void UpdateShownLevels(const LogState& state) {
    unsigned shown = 0;
    if (!state.sinks.empty()) {
        // Sinks have no level filter of their own, so a single one makes the three levels count as
        // shown even while standard error is off.
        shown = kAllLevels;
    } else if (state.stderrEnabled.load(std::memory_order_relaxed)) {
        const int from = state.stderrLevel.load(std::memory_order_relaxed);
        for (int level = 0; level < 3; ++level) {
            // With Warning (1) as the threshold, bits 1 and 2 are set: the mask is 0b110 and
            // Shows(Info) gives false.
            if (level >= from) shown |= 1u << level;
        }
    }
    Log::detail::g_shownLevels.store(shown, std::memory_order_relaxed);
}

}  // namespace

// From the start standard error shows every level.
constinit std::atomic<unsigned> Log::detail::g_shownLevels{kAllLevels};

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "Info";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
    }
    return "Unknown";
}

std::string EscapeControlCharacters(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and would
        // pass the c < 0x20 test below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            // The byte 0x1b splits into 1 and b, giving \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        } else if (c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080 to U+009F: terminals may take them as controls (U+009B opens a sequence).
            const auto code = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0x0f];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace Log {

void Write(LogLevel level, std::string_view text, std::string_view context) {
    if (!Shows(level)) return;
    LogState& state = State();
    // Copied before locking, which keeps these allocations out of the time other threads wait.
    LogRecord record{level, std::string(text), std::string(context)};
    std::lock_guard lock(state.mutex);
    // The mask may have let this level through only because a sink is attached, so standard error
    // needs its own check.
    if (state.stderrEnabled.load(std::memory_order_relaxed) &&
        static_cast<int>(level) >= state.stderrLevel.load(std::memory_order_relaxed)) {
        std::string line = "[" + std::string(LogLevelName(level)) + "] ";
        line += EscapeControlCharacters(record.text);
        if (!record.context.empty()) line += " (" + EscapeControlCharacters(record.context) + ")";
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    for (const auto& sink : state.sinks) sink->Write(record);
}

void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}

void Warning(std::string_view text, const Object* context) {
    Write(LogLevel::Warning, text, context != nullptr ? std::string_view(context->name()) : "");
}

void Error(std::string_view text, const Object* context) {
    Write(LogLevel::Error, text, context != nullptr ? std::string_view(context->name()) : "");
}

void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void AddSink(std::shared_ptr<LogSink> sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // The list is not searched for duplicates: a sink added twice gets each record twice.
    state.sinks.push_back(std::move(sink));
    UpdateShownLevels(state);
}

void RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Erases each entry equal to `sink`, so one call undoes repeated adds, and an unknown sink
    // changes nothing. Write delivers under this mutex, so no delivery from the list is still
    // running when the entry goes.
    std::erase(state.sinks, sink);
    UpdateShownLevels(state);
}

void SetStderrLevel(LogLevel level) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.stderrLevel.store(static_cast<int>(level), std::memory_order_relaxed);
    UpdateShownLevels(state);
}

void SetStderrEnabled(bool enabled) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.stderrEnabled.store(enabled, std::memory_order_relaxed);
    UpdateShownLevels(state);
}

}  // namespace Log

void CaptureSink::Write(const LogRecord& record) {
    std::lock_guard lock(m_mutex);
    m_records.push_back(record);
}

std::vector<LogRecord> CaptureSink::Records() const {
    // The result is a copy, which the caller can walk while other threads go on logging.
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::vector<std::string> CaptureSink::Texts() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    texts.reserve(m_records.size());
    for (const auto& r : m_records) texts.push_back(r.text);
    return texts;
}

bool CaptureSink::Has(LogLevel level, std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_records.begin(), m_records.end(),
                       [&](const LogRecord& r) { return r.level == level && r.text == text; });
}

bool CaptureSink::Contains(std::string_view part) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_records.begin(), m_records.end(),
                       [&](const LogRecord& r) { return r.text.find(part) != std::string::npos; });
}

std::size_t CaptureSink::Count(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(
        m_records.begin(), m_records.end(), [&](const LogRecord& r) { return r.level == level; }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

ScopedLogCapture::ScopedLogCapture() : m_sink(std::make_shared<CaptureSink>()) {
    Log::AddSink(m_sink);
}

ScopedLogCapture::~ScopedLogCapture() {
    // The log holds its own shared pointer to the sink; without this call the sink would outlive
    // the scope and go on collecting.
    Log::RemoveSink(m_sink);
}

}  // namespace engine
