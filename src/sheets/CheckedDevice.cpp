/*
 * Wraps a store function as a write-only QIODevice. writeData passes each block to the store and
 * turns any failure it raises into the kept code and message. From then on the device refuses
 * every write.
 */
#include "sheets/CheckedDevice.h"

#include "common/Failure.h"
#include "common/Messages.h"

#include <new>

namespace sheets {

CheckedDevice::CheckedDevice(Store store) : m_store(std::move(store))
{
    // The device is opened here so the writer can use it at once. Unbuffered sends each write
    // straight to writeData.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void CheckedDevice::fail(int code, std::string message) noexcept
{
    m_failed = true;
    m_failureCode = code;
    m_failureMessage = std::move(message);
}

qint64 CheckedDevice::readData(char *, qint64) { return -1; }

qint64 CheckedDevice::writeData(const char *data, qint64 size)
{
    // Discarding is checked first, so once it is on, the writer sees success even after a failure.
    if (m_discarding)
        return size;
    if (m_failed)
        return -1;
    if (size <= 0)
        return 0;
    // The writer runs inside Qt's painting, which no exception may leave.
    try {
        m_store(std::string_view(data, std::size_t(size)));
    } catch (const EInOutError &failure) {
        fail(failure.code(), failure.message());
    } catch (const Failure &failure) {
        fail(0, failure.message());
    } catch (const std::bad_alloc &) {
        fail(0, common::messages::OutOfMemory);
    }
    if (m_failed)
        return -1;
    m_stored += std::uint64_t(size);
    return size;
}

} // namespace sheets
