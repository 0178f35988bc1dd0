#pragma once

// Answers the message boxes that the code under test shows on this thread, as a user would,
// and records them: tests run without anybody at the screen.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexo::fake {

struct ShownBox {
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;  // their texts, in the box's order
};

class MessageBoxes {
public:
    // Watches the windows of the calling thread; each box is answered with `answer`
    // (IDOK, IDYES, IDNO, IDCANCEL).
    explicit MessageBoxes(int answer = IDOK);
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    void set_answer(int answer) { answer_ = answer; }
    std::vector<ShownBox> shown() const;

    // The next file dialog (GetOpenFileName) gets `path` typed as its file name and OK;
    // an empty path cancels it. Without an answer, file dialogs are cancelled.
    void AnswerFileDialog(const std::string& path);
    std::vector<std::string> file_dialogs() const;  // their titles, in order

private:
    void Watch();

    DWORD thread_;
    std::atomic<int> answer_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<ShownBox> shown_;
    std::vector<std::string> file_answers_, file_dialogs_;
    std::thread watcher_;
};

}  // namespace vexo::fake
