/*
 * Members are built before the constructor body runs, so the TempCwd is already current when
 * copySampleData writes the sample data into it; startWindow destroys any previous window before
 * making the next one.
 */
#include "support/WindowFixture.h"

#include "support/WindowSupport.h"
#include "toolkit/PrinterObject.h"

namespace testing {

WindowFixture::WindowFixture() { copySampleData(); }

WindowFixture::~WindowFixture()
{
    m_window.reset();
    toolkit::freePrinter();
}

TFormPelvarin05 &WindowFixture::startWindow(Shown shown)
{
    m_window.reset();
    m_window = std::make_unique<TFormPelvarin05>();
    if (shown != Shown::No)
        showWindow(*m_window, shown == Shown::Active);
    return *m_window;
}

} // namespace testing
