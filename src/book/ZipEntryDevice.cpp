/*
 * Forwards each write to the archive and turns its first exception into a failed write; rethrow()
 * raises that exception without clearing it, so the device stays failed.
 */
#include "ZipEntryDevice.h"

namespace txtmerge {

ZipEntryDevice::ZipEntryDevice(ZipWriter& zip) : m_zip(zip)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void ZipEntryDevice::rethrow() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

qint64 ZipEntryDevice::writeData(const char* data, qint64 size)
{
    if (m_failure)
        return -1;
    try {
        m_zip.write(data, std::size_t(size));
    } catch (...) {
        m_failure = std::current_exception();
        return -1;
    }
    return size;
}

} // namespace txtmerge
