#pragma once
// The launch screen drawn in a terminal: what the launch form shows (the status line, the
// download bar with its text, the unpacking bar, the alert with its buttons) and the latest log
// lines, redrawn when any of it changes. Once the game's UI root stands, its UI tree
// (UITreeView.h) takes the launch form's place above the log. The alert's buttons answer to the
// keyboard: 1 or Enter presses the first, 2 or Esc the second.
//
// While it is open the terminal is in its alternate screen with the keyboard unbuffered and the
// log no longer printed to standard error (the screen shows it instead); closing it, or the
// program ending, puts the terminal back. Ctrl-C and SIGTERM ask the program to stop
// (`interrupted()`). Main thread only, one at a time.
//
// Without a keyboard (standard input is not the terminal) nobody can answer an alert, so the
// program ends at a failure as it does without a screen (`answersAlerts()`).

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"

class LaunchForm;

class TerminalScreen {
public:
    // The screen when standard output is a terminal that can draw one; else none. Log lines
    // below `lowest` are not shown.
    static std::unique_ptr<TerminalScreen> OpenIfTerminal(engine::LogLevel lowest);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Presses the alert's buttons for the keys typed since the last call.
    void HandleKeys(LaunchForm* form);
    // Draws the game's UI tree when its root stands, else `form` (none: the log alone), if
    // anything changed since the last drawing.
    void Draw(const LaunchForm* form);
    // Ctrl-C or SIGTERM arrived.
    static bool interrupted();
    // The keyboard can press the alert's buttons.
    bool answersAlerts() const { return m_keyboard; }

private:
    explicit TerminalScreen(engine::LogLevel lowest);

    // The screen's lines for the UI tree (when there is one) or `form`, and the log's latest
    // lines (oldest first) at this terminal size, without terminal controls.
    static std::string Render(const std::vector<std::string>* uiTree, const LaunchForm* form,
                              const std::vector<std::string>& logLines, int columns, int rows);

    class LogTail;

    std::shared_ptr<LogTail> m_log;
    std::string m_lastFrame;
    bool m_keyboard = false;  // standard input is the terminal, in unbuffered mode
};
