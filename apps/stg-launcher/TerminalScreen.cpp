/*
 * Composes a whole text frame from the current UI state and the kept log lines, and writes it to
 * the terminal when it differs from the last one. The constructor redirects the log into a LogTail
 * and switches the terminal over; the destructor undoes both. Draw gathers the size, the UI tree
 * and the log tail, Render turns them into lines without touching the terminal, and FitColumns
 * cuts those to the width. The terminal's state lives in globals because the exit hook and the
 * signal handler get no object to work on, so two screens open at once would overwrite each
 * other's state.
 */
#include "apps/stg-launcher/TerminalScreen.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "apps/stg-launcher/UITreeView.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "launcher/LaunchForm.h"

namespace {

// Bounds the memory of a long run. Draw asks for as many lines as the terminal has rows, so a
// taller terminal still gets at most this many.
constexpr std::size_t kKeptLogLines = 200;
// Lines left on the normal screen when the drawing ends, so that the outcome stays visible.
constexpr std::size_t kLinesAfterClose = 12;

// Set by the signal handler and not cleared here, so a stop request stays in force once it has
// arrived.
std::atomic<bool> g_interrupted{false};
// The keyboard settings to put back, and whether they are changed now. Read by the exit hook.
termios g_savedKeyboard{};
bool g_keyboardChanged = false;
bool g_screenOpen = false;

// Loops because write() may take only part of the text. On an error the rest is dropped, since
// there is nowhere else to show it.
void WriteOut(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Runs from both the destructor and the exit hook. Each flag is cleared once its part is undone,
// so a second call does nothing.
void RestoreTerminal() {
    if (g_keyboardChanged) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedKeyboard);
        g_keyboardChanged = false;
    }
    if (g_screenOpen) {
        WriteOut("\x1b[?25h\x1b[?1049l");  // cursor back, normal screen back
        g_screenOpen = false;
    }
}

// A signal handler may do very little, so it only stores the flag; the frame loop polls it through
// interrupted() and does the real stopping.
void OnStopSignal(int) {
    g_interrupted.store(true);
}

// Columns a code point takes: two for the wide East Asian scripts, one otherwise.
int CodePointWidth(char32_t c) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    return wide ? 2 : 1;
}

// `text` cut to at most `columns` columns, control characters (C0, DEL and C1) left out; UTF-8
// kept whole.
std::string FitColumns(std::string_view text, int columns) {
    std::string out;
    int used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t code = lead;
        // The lead byte gives the sequence length and the top bits of the code point; the loop
        // below adds six bits from each following byte.
        if (lead >= 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else if (lead >= 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xC0) {
            length = 2;
            code = lead & 0x1F;
        }
        // A sequence cut off by the end of the text is dropped rather than written in part.
        if (i + length > text.size()) break;
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Dropping ESC disarms a whole control sequence: "\x1b[2J" comes out as the plain text
        // "[2J". Tabs and line breaks go too, so the result stays on one row.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            i += length;
            continue;
        }
        const int width = CodePointWidth(code);
        // A wide character is not split. With 5 columns and three wide characters, two are kept (4
        // columns), as the third would need 6.
        if (used + width > columns) break;
        out.append(text.substr(i, length));
        used += width;
        i += length;
    }
    return out;
}

// Rounds to the nearest cell: a fill of 0.25 over 26 cells gives 6.5 + 0.5 = 7 full cells and 19
// light ones. The clamp covers fills outside 0 to 1, and the brackets add two columns.
std::string Bar(float fill, int cells) {
    const int filled =
        std::clamp(static_cast<int>(fill * static_cast<float>(cells) + 0.5f), 0, cells);
    std::string out = "[";
    for (int i = 0; i < cells; ++i) out += i < filled ? "\u2588" : "\u2591";
    return out + "]";
}

bool Shown(const engine::Ref<engine::SceneObject>& node) {
    const engine::SceneObject* object = node.Get();
    return object != nullptr && object->activeInHierarchy();
}

template <class T>
T* Below(const engine::Ref<engine::SceneObject>& node, std::string_view path) {
    // A null at any step (no object, no such path, no such component) comes out as null, so
    // callers check once at the end.
    engine::SceneObject* object = node.Get();
    engine::Transform* found = object != nullptr ? object->transform()->Find(path) : nullptr;
    return found != nullptr ? found->GetComponent<T>() : nullptr;
}

std::string TextOf(const engine::Text* text) {
    return text != nullptr ? text->text() : std::string();
}

std::string TextOf(const engine::Ref<engine::Text>& text) {
    return TextOf(text.Get());
}

float FillOf(const engine::Ref<engine::Image>& image) {
    return image.Get() != nullptr ? image->fillAmount() : 0.0f;
}

// Presses the alert button at `path` when it can be pressed.
void Press(LaunchForm* form, std::string_view path) {
    // Keys typed while no alert is showing are dropped here, not saved for the next alert.
    if (form == nullptr || !Shown(form->NodeAlert)) return;
    if (auto* button = Below<engine::Button>(form->NodeAlert, path)) button->Click();
}

}  // namespace

// Keeps the latest log lines for the screen.
class TerminalScreen::LogTail final : public engine::LogSink {
public:
    explicit LogTail(engine::LogLevel lowest) : m_lowest(lowest) {}

    void Write(const engine::LogRecord& record) override {
        if (record.level < m_lowest) return;
        std::string_view prefix;
        if (record.level == engine::LogLevel::Warning) prefix = "warning: ";
        if (record.level == engine::LogLevel::Error) prefix = "error: ";
        // One record, one line: a text cannot forge a line of its own.
        std::string line = std::string(prefix) + engine::EscapeControlCharacters(record.text);
        // The line is built before the lock is taken, so the lock is held just for the queue. It
        // guards against a record being written while the screen reads.
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
        if (m_lines.size() > kKeptLogLines) m_lines.pop_front();
    }
    // The last `count` lines, oldest first.
    std::vector<std::string> Last(std::size_t count) const {
        std::lock_guard lock(m_mutex);
        // With 200 lines kept and 12 asked for, copying starts at index 188; with fewer lines than
        // asked for, it starts at 0.
        const std::size_t first = m_lines.size() > count ? m_lines.size() - count : 0;
        return {m_lines.begin() + static_cast<std::ptrdiff_t>(first), m_lines.end()};
    }

private:
    const engine::LogLevel m_lowest;
    mutable std::mutex m_mutex;
    std::deque<std::string> m_lines;
};

std::unique_ptr<TerminalScreen> TerminalScreen::OpenIfTerminal(engine::LogLevel lowest) {
    const char* term = std::getenv("TERM");
    // Without a usable TERM the escape sequences below would show up as garbage, so the caller
    // gets null and goes on with plain log output.
    if (!::isatty(STDOUT_FILENO) || term == nullptr || std::string_view(term).empty() ||
        std::string_view(term) == "dumb") {
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not call.
    return std::unique_ptr<TerminalScreen>(new TerminalScreen(lowest));
}

// The sink is added before standard error is switched off, so no record falls between the two.
TerminalScreen::TerminalScreen(engine::LogLevel lowest) : m_log(std::make_shared<LogTail>(lowest)) {
    engine::Log::AddSink(m_log);
    engine::Log::SetStderrEnabled(false);

    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    // A static initializer runs once per process, so opening a second screen does not register the
    // hook again. The hook covers exits that skip the destructor.
    static const bool restoreAtExit = [] { return std::atexit(RestoreTerminal) == 0; }();
    (void)restoreAtExit;

    // The old settings are saved before anything changes. If standard input is no terminal or a
    // call fails, the screen still opens, but m_keyboard stays false and HandleKeys does nothing.
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &g_savedKeyboard) == 0) {
        termios keys = g_savedKeyboard;
        // Keys arrive one by one and are not echoed; reads never wait. Ctrl-C still signals.
        keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        // With both at zero, read() returns at once even when no key is waiting; otherwise
        // HandleKeys would stall the frame loop.
        keys.c_cc[VMIN] = 0;
        keys.c_cc[VTIME] = 0;
        if (::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0) {
            g_keyboardChanged = true;
            m_keyboard = true;
        }
    }
    // Set before the write, so that a restore also undoes an opening that was only partly written.
    g_screenOpen = true;
    WriteOut("\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J");  // alternate screen, cursor hidden
}

TerminalScreen::~TerminalScreen() {
    // Comes first because text written to the alternate screen disappears with it; the tail below
    // must land on the normal one.
    RestoreTerminal();
    // The sink goes before standard error returns, so a record is not both printed there and
    // repeated in the tail.
    engine::Log::RemoveSink(m_log);
    engine::Log::SetStderrEnabled(true);
    std::string tail;
    for (const std::string& line : m_log->Last(kLinesAfterClose)) tail += line + "\n";
    WriteOut(tail);
}

bool TerminalScreen::interrupted() {
    return g_interrupted.load();
}

void TerminalScreen::HandleKeys(LaunchForm* form) {
    if (!m_keyboard) return;
    char keys[64];
    // Takes up to 64 bytes; further ones wait for the next call. With no input or an error, count
    // is 0 or -1 and the loop does not run.
    const ssize_t count = ::read(STDIN_FILENO, keys, sizeof keys);
    for (ssize_t i = 0; i < count; ++i) {
        const char key = keys[i];
        // A lone ESC means "no", but arrow and function keys start with ESC as well. For "\x1b[A"
        // the index moves to 'A' and the loop goes on after it; for "\x1b[15~" it first passes '1'
        // and '5'.
        if (key == '\x1b' && i + 1 < count && (keys[i + 1] == '[' || keys[i + 1] == 'O')) {
            // An arrow or function key: skip its sequence up to its final letter or '~'.
            i += 2;
            while (i < count && !((keys[i] >= 'A' && keys[i] <= 'Z') ||
                                  (keys[i] >= 'a' && keys[i] <= 'z') || keys[i] == '~')) {
                ++i;
            }
            continue;
        }
        if (key == '1' || key == '\r' || key == '\n' || key == 'y' || key == 'Y') {
            Press(form, "Content/btn_list/btn_ok");
        } else if (key == '2' || key == '\x1b' || key == 'n' || key == 'N') {
            Press(form, "Content/btn_list/btn_no");
        }
    }
}

void TerminalScreen::Draw(const LaunchForm* form) {
    winsize size{};
    int columns = 80;
    int rows = 24;
    // Some terminals report a size of zero, so 80 by 24 stands in for that as well as for a failed
    // call.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    }
    const std::optional<std::vector<std::string>> uiTree = UITreeLines();
    // Asks for a full screen of log lines, more than can fit under the heading; Render keeps the
    // newest that do.
    std::string frame = Render(uiTree ? &*uiTree : nullptr, form,
                               m_log->Last(static_cast<std::size_t>(rows)), columns, rows);
    if (frame == m_lastFrame) return;
    // Goes to the top left and overwrites instead of clearing first, which would flicker. Each row
    // then erases what a longer old line left on its right.
    std::string out = "\x1b[H";
    std::string_view lines = frame;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        out.append(lines.substr(0, end));
        out += "\x1b[K\n";
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
    }
    // Erases the rows below, left over when the previous frame had more lines.
    out += "\x1b[J";
    WriteOut(out);
    m_lastFrame = std::move(frame);
}

std::string TerminalScreen::Render(const std::vector<std::string>* uiTree, const LaunchForm* form,
                                   const std::vector<std::string>& logLines, int columns,
                                   int rows) {
    // The last column stays free so that a full line does not wrap. 80 columns give a width of 79
    // and a bar of 26 cells.
    const int width = std::max(columns - 1, 10);
    const int barCells = std::clamp(width / 3, 10, 40);
    std::vector<std::string> lines;
    lines.push_back(" stg-launcher    (Ctrl-C stops)");
    lines.emplace_back();
    if (uiTree != nullptr) {
        // The game's UI has taken over the screen from the launch form.
        lines.push_back(" \u2500\u2500 UI \u2500\u2500");
        for (const std::string& line : *uiTree) lines.push_back(" " + line);
        // Switches off both form sections below, the panel and the alert.
        form = nullptr;
    }
    if (form != nullptr && Shown(form->NodePanel)) {
        const std::string status = TextOf(form->TxtStatus);
        if (!status.empty()) lines.push_back(" " + status);
        if (Shown(form->NodeLoading)) {
            lines.push_back(" " + Bar(FillOf(form->ImgProgress), barCells) + " " +
                            TextOf(form->TxtProgress));
        }
        if (Shown(form->NodeUnpacking)) {
            lines.push_back(" " + Bar(FillOf(form->ImgUnpackingProgress), barCells) + " " +
                            TextOf(form->TxtUnpackingProgress));
        }
    }
    // Tested apart from the panel, so an alert is drawn even while the panel is hidden.
    if (form != nullptr && Shown(form->NodeAlert)) {
        lines.emplace_back();
        lines.push_back(" \u2500\u2500 " +
                        TextOf(Below<engine::Text>(form->NodeAlert, "Content/title")) +
                        " \u2500\u2500");
        lines.push_back(" " +
                        TextOf(Below<engine::Text>(form->NodeAlert, "Content/bg_content/content")));
        std::string buttons = " ";
        // These numbers and paths must match the ones in HandleKeys, or a key would press a
        // different button than its label says.
        const std::pair<const char*, const char*> keys[] = {{"[1] ", "Content/btn_list/btn_ok"},
                                                            {"[2] ", "Content/btn_list/btn_no"}};
        for (const auto& [key, path] : keys) {
            const auto* button = Below<engine::Button>(form->NodeAlert, path);
            // A button that cannot be clicked is left out, but the other keeps its number: with
            // the first one missing, the row still reads "[2]".
            if (button == nullptr || !button->IsClickable()) continue;
            const std::string label =
                TextOf(Below<engine::Text>(form->NodeAlert, std::string(path) + "/txt"));
            buttons += std::string(key) + label + "    ";
        }
        lines.push_back(buttons);
    }
    lines.emplace_back();
    lines.push_back(" \u2500\u2500 log \u2500\u2500");

    // The log fills what is left, newest last.
    const auto room = static_cast<std::size_t>(std::max(rows - 1, 0)) -
                      std::min(lines.size(), static_cast<std::size_t>(std::max(rows - 1, 0)));
    // The inner minimum keeps the unsigned subtraction above from wrapping below zero. With 24
    // rows and 8 lines used, 15 are left, so of 24 log lines the first 9 are skipped; with no
    // room, none is added.
    const std::size_t first = logLines.size() > room ? logLines.size() - room : 0;
    for (std::size_t i = first; i < logLines.size(); ++i) lines.emplace_back(" " + logLines[i]);

    std::string frame;
    // One row stays free because the frame ends in a line break, which on the last row would
    // scroll the top line away.
    const std::size_t shown =
        std::min(lines.size(), static_cast<std::size_t>(std::max(rows - 1, 1)));
    for (std::size_t i = 0; i < shown; ++i) frame += FitColumns(lines[i], width) + "\n";
    return frame;
}
