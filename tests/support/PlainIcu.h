#pragma once

// The reference for the code-page tests: a whole buffer converted by ICU in one call
// (ucnv_toUChars / ucnv_fromUChars), with none of the program's own ASCII runs or pieces. Bytes
// that form no character become U+FFFD and characters the code page cannot hold "?", as the
// program promises; the converter is the one the program names for the code page.

#include "encoding/IcuCodePageEncoding.h"

#include <QByteArray>
#include <QString>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace txtmerge::plainicu {

namespace detail {

struct Closer
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

inline void replaceWithFffd(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                            UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

inline std::unique_ptr<UConverter, Closer> open(int codePage)
{
    UErrorCode error = U_ZERO_ERROR;
    std::unique_ptr<UConverter, Closer> converter(
        ucnv_open(IcuCodePageEncoding::converterName(codePage), &error));
    ucnv_setToUCallBack(converter.get(), replaceWithFffd, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr,
                          nullptr, &error);
    ucnv_setSubstChars(converter.get(), "?", 1, &error);
    return U_SUCCESS(error) ? std::move(converter) : nullptr;
}

} // namespace detail

// A null string when ICU fails.
inline QString decode(int codePage, const QByteArray& bytes)
{
    const auto converter = detail::open(codePage);
    if (!converter)
        return QString();
    QString text(bytes.size() * 2 + 16, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t units = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                        int32_t(text.size()), bytes.constData(),
                                        int32_t(bytes.size()), &error);
    if (U_FAILURE(error))
        return QString();
    text.truncate(units);
    return text;
}

// A null array when ICU fails.
inline QByteArray encode(int codePage, const QString& text)
{
    const auto converter = detail::open(codePage);
    if (!converter)
        return QByteArray();
    QByteArray bytes(text.size() * 4 + 16, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t size = ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
                                         reinterpret_cast<const UChar*>(text.utf16()),
                                         int32_t(text.size()), &error);
    if (U_FAILURE(error))
        return QByteArray();
    bytes.truncate(size);
    return bytes;
}

} // namespace txtmerge::plainicu
