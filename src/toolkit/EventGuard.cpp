/*
 * Keeps the nesting depth of guarded runs and a chain of live ReceiverFailure holders in two
 * file-wide variables. Each holder links to the one alive before it, so the innermost takes a
 * nested receiver's failure. The outermost run turns the failure that ends it into a message and
 * shows it in the failure report.
 */
#include "toolkit/EventGuard.h"

#include "common/Failure.h"
#include "common/Messages.h"
#include "toolkit/Dialogs.h"

#include <new>
#include <string>

namespace toolkit {

namespace {
int depth = 0;
ReceiverFailure *innermost = nullptr;

void report(const std::function<void()> &beforeReport, const std::string &message)
{
    if (beforeReport)
        beforeReport();
    showFailureReport(message);
}

// Runs the outermost operation, with a holder for the failures of receivers
// that no emitter raises again; gives the failure that ended it, if any.
std::exception_ptr runOutermost(const std::function<void()> &operation)
{
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } inside;
    try {
        ReceiverFailure unraised;
        operation();
        // Raises the failure of a receiver that no emitter raised again, once the operation has
        // ended, so that it is reported too.
        unraised.raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
} // namespace

ReceiverFailure::ReceiverFailure() : m_outer(innermost) { innermost = this; }

ReceiverFailure::~ReceiverFailure() { innermost = m_outer; }

void ReceiverFailure::raise()
{
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void runGuarded(const std::function<void()> &operation, const std::function<void()> &beforeReport)
{
    // Inside a guarded run with a holder alive, a failure is stored rather than thrown; once one
    // is stored, later receivers are skipped.
    if (depth > 0 && innermost) {
        if (innermost->m_failure)
            return;
        try {
            operation();
        } catch (...) {
            innermost->m_failure = std::current_exception();
        }
        return;
    }
    const std::exception_ptr failure = runOutermost(operation);
    if (!failure)
        return;
    std::string message;
    try {
        std::rethrow_exception(failure);
    } catch (const Failure &raised) {
        message = raised.message();
    } catch (const std::bad_alloc &) {
        message = common::messages::OutOfMemory;
    } catch (const std::exception &raised) {
        message = raised.what();
    }
    report(beforeReport, message);
}

} // namespace toolkit
