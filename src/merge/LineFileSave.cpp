/*
 * Saves the list by passing its stored text on in one call; an exception before commit() means the
 * file is never put in place.
 */
#include "LineList.h"

#include "SafeFileWriter.h"
#include "StoredTextWriter.h"
#include "YieldTimer.h"

void LineList::SaveToFile(const QString& fileName, const TextEncoding& encoding,
                          const std::function<void()>& yield) const
{
    YieldTimer timer(yield);
    SafeFileWriter file(fileName);
    StoredTextWriter writer(file, encoding, m_loneSurrogates);
    writer.add(m_text.data(), m_text.size(), &timer);
    writer.finish();
    file.commit(yield);
}
