#pragma once

// A device for the PDF writer that stores every byte it is given or fails:
// the writer does not look at what its writes return, so the device keeps
// the first failure for whoever finishes the file to find.

#include <QIODevice>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sheets {

class CheckedDevice : public QIODevice {
public:
    // Takes the store that the bytes go to: it stores all the bytes it is
    // given or raises Failure (EInOutError with the host's code for a
    // failed write). The device is open for writing, unbuffered, from the
    // start.
    using Store = std::function<void(std::string_view bytes)>;
    explicit CheckedDevice(Store store);

    // Whether a write has failed. Every write after the first failure fails
    // at once and stores nothing.
    bool failed() const { return m_failed; }
    // The failed write's code (the EInOutError code, 0 for another failure)
    // and its message (code page 932, as the window's failures carry it).
    int failureCode() const { return m_failureCode; }
    const std::string &failureMessage() const { return m_failureMessage; }
    // The bytes stored.
    std::uint64_t stored() const { return m_stored; }

    // From now on, takes every write without storing anything: for a file
    // that will not be kept. Raises nothing.
    void discardWrites() { m_discarding = true; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    // Stores all size bytes and gives size, or gives -1 and keeps the failure
    // when the store takes fewer.
    qint64 writeData(const char *data, qint64 size) override;

private:
    void fail(int code, std::string message) noexcept;

    Store m_store;
    std::uint64_t m_stored = 0;
    bool m_failed = false;
    bool m_discarding = false;
    int m_failureCode = 0;
    std::string m_failureMessage;
};

} // namespace sheets
