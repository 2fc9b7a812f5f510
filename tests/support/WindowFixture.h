#pragma once

// The set-up of a test of the real window, made and taken down as one object.

#include "UnitPelvarin05.h"
#include "support/DialogAnswerer.h"
#include "support/TestText.h"

#include <memory>

namespace testing {

// A temporary working folder holding a copy of the sample data, a dialog
// answerer that answers every dialog with "OK" and records it, and the
// window once started. Taken down in the reverse order: the window, the
// program-wide printer it may have made, the answerer, then the folder.
class WindowFixture {
public:
    enum class Shown { No, Exposed, Active };

    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // Makes the window afresh (the previous one goes first) and shows it as
    // asked; ends the test program when it is not shown.
    TFormPelvarin05 &startWindow(Shown shown = Shown::Exposed);
    // Destroys the window; nothing when there is none.
    void endWindow() { m_window.reset(); }
    TFormPelvarin05 &window() { return *m_window; }

    DialogAnswerer &answerer() { return m_answerer; }
    QString path() const { return m_folder.path(); }

private:
    TempCwd m_folder;
    DialogAnswerer m_answerer;
    std::unique_ptr<TFormPelvarin05> m_window;
};

} // namespace testing
