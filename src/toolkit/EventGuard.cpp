#include "toolkit/EventGuard.h"

#include "toolkit/Dialogs.h"
#include "common/Failure.h"

#include <new>

namespace toolkit {

namespace {
int depth = 0;

// "メモリが不足しています"
const char outOfMemory[] = "\x83\x81\x83\x82\x83\x8a\x82\xaa\x95\x73\x91\xab\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";

void report(const std::function<void()> &beforeReport, const std::string &message)
{
    if (beforeReport)
        beforeReport();
    showFailureReport(message);
}
} // namespace

bool insideGuardedOperation() { return depth > 0; }

void runGuarded(const std::function<void()> &operation, const std::function<void()> &beforeReport)
{
    if (depth > 0) {
        operation();
        return;
    }
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    };
    std::string message;
    try {
        Depth inside;
        operation();
        return;
    } catch (const Failure &failure) {
        message = failure.message();
    } catch (const std::bad_alloc &) {
        message = outOfMemory;
    } catch (const std::exception &failure) {
        message = failure.what();
    }
    report(beforeReport, message);
}

} // namespace toolkit
