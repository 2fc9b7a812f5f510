#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace toolkit {

// Runs an event operation. At the outermost entry a failure that escapes it is
// caught and shown in the failure report, and the program goes on. Inside
// another guarded run, that is in a receiver of a signal emitted within a
// guarded operation, the failure never unwinds through Qt's signal dispatch:
// it is captured and raised again by the emitter once the emit has returned
// (emitRaising), so that a nested operation's failure ends the outer one too
// and is reported once. While a captured failure waits, further guarded
// receivers of the same emit do nothing. A failure captured where no emitter
// of ours waits (a receiver that Qt's own code called within a guarded
// operation) is reported when the outermost operation has ended.
// beforeReport, if given, runs before the report comes up (a repeat timer
// stops there, since timers go on firing while the report's loop runs).
void runGuarded(const std::function<void()> &operation,
                const std::function<void()> &beforeReport = {});

// While it lives, holds the failure that a guarded receiver raised within a
// guarded operation; the innermost one alive takes it. See emitRaising.
class ReceiverFailure {
public:
    ReceiverFailure();
    ~ReceiverFailure();
    ReceiverFailure(const ReceiverFailure &) = delete;
    ReceiverFailure &operator=(const ReceiverFailure &) = delete;

    // Raises the failure held, if any; else does nothing.
    void raise();

private:
    friend void runGuarded(const std::function<void()> &, const std::function<void()> &);
    ReceiverFailure *m_outer;
    std::exception_ptr m_failure;
};

// Emits a signal by calling emit (a lambda holding Q_EMIT), and raises here,
// after Qt's dispatch has returned, the failure a guarded receiver raised
// within it (see runGuarded). For signals the program's own code emits; a
// signal Qt emits needs none, since whatever Qt calls gets no failure back.
template <typename Emit>
void emitRaising(Emit &&emit)
{
    ReceiverFailure failure;
    std::forward<Emit>(emit)();
    failure.raise();
}

} // namespace toolkit
