/*
 * Turns an OpenCC configuration into dictionaries in memory. ReadOpenCcConfiguration checks the
 * name and the JSON, then a Reader walks the segmentation and each step of the conversion chain
 * down to the dictionary files. Each file's entries go into the map of the configuration being
 * built, and the groups hold pointers into that map. The map must therefore live as long as the
 * groups, and its elements must not move.
 */
#include "OpenCcConfiguration.h"

#include "base/Errors.h"
#include "io/WholeFile.h"
#include "text/FileNameText.h"

#include <DartsDict.hpp>
#include <Exception.hpp>
#include <Lexicon.hpp>
#include <MarisaDict.hpp>
#include <TextDict.hpp>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <map>
#include <memory>
#include <new>

namespace txtmerge {

namespace {

// A configuration is a page of JSON; OpenCC's largest dictionary is under 2 MiB.
constexpr std::uint64_t mostConfigurationBytes = std::uint64_t(1) << 20;
constexpr std::uint64_t mostDictionaryBytes = std::uint64_t(64) << 20;

// Never returns, so the code after a failed check's call may count on the check having held.
[[noreturn]] void refuse(const QByteArray& path, const QString& reason)
{
    throw CannotOpenFile(FileNameText(path), reason);
}

// OpenCC's loaders take a stream: the bytes read through the guarded reader are handed to them
// in memory, so that no path reaches OpenCC.
opencc::DictPtr dictionaryOf(const QByteArray& bytes, const QString& type)
{
    // The stream borrows bytes, which must outlive it, and is opened for reading only, so the
    // const_cast leads to no write. The pointer closes it even when a loader throws.
    std::unique_ptr<FILE, int (*)(FILE*)> stream(
        ::fmemopen(const_cast<char*>(bytes.constData()), std::size_t(bytes.size()), "rb"),
        &std::fclose);
    // entriesOf catches this and turns it into a refusal that names the file.
    if (!stream)
        throw std::runtime_error("cannot be read from memory");
    if (type == QLatin1String("ocd2"))
        return opencc::MarisaDict::NewFromFile(stream.get());
    if (type == QLatin1String("ocd"))
        return opencc::DartsDict::NewFromFile(stream.get());
    // addLeaves lets only four types through, so what is left here is "text" or "txt".
    return opencc::TextDict::NewFromFile(stream.get());
}

// Collects the dictionaries of one configuration. It holds the caller's map by reference and fills
// it, so the map must outlive the Reader.
class Reader
{
public:
    Reader(const QByteArray& folder, std::map<QByteArray, PhraseTable::Dictionary>& read)
        : m_folder(folder), m_read(read)
    {
    }

    // The dictionaries of a node of the configuration, in the order its lookup tries them: a
    // group's in turn, a group within a group in its place.
    void addLeaves(const QJsonValue& node, const QByteArray& configuration,
                   OpenCcConfiguration::Group& leaves)
    {
        // A node that is no object becomes an empty one, whose empty type is refused below.
        const QJsonObject dict = node.toObject();
        const QString type = dict.value(QLatin1String("type")).toString();
        // Nesting is flattened depth first: A, then a group of B and C, then D gives A, B, C, D.
        if (type == QLatin1String("group")) {
            for (const QJsonValue& each : dict.value(QLatin1String("dicts")).toArray())
                addLeaves(each, configuration, leaves);
            return;
        }
        const QString file = dict.value(QLatin1String("file")).toString();
        if (!QStringList{"ocd2", "ocd", "text", "txt"}.contains(type) || file.isEmpty())
            refuse(configuration, QStringLiteral("Not an OpenCC configuration: a dictionary "
                                                 "of type '%1' without its file")
                                      .arg(type));
        // With no slash and neither dot name, the file can only be a direct entry of the folder.
        if (file.contains(u'/') || file == QLatin1String(".") || file == QLatin1String(".."))
            refuse(configuration, QStringLiteral("The dictionary '%1' is not in OpenCC's data "
                                                 "folder")
                                      .arg(file));
        // A std::map does not move its elements when others are added, so pointers taken earlier
        // stay good as more dictionaries are read.
        leaves.push_back(&entriesOf(m_folder + '/' + file.toUtf8(), type));
    }

private:
    // Each dictionary is read once, however many groups hold it.
    const PhraseTable::Dictionary& entriesOf(const QByteArray& path, const QString& type)
    {
        // One path must keep one address: PhraseConverter compares these pointers to see whether
        // the segmentation's dictionaries lead a conversion's group.
        const auto known = m_read.find(path);
        if (known != m_read.end())
            return known->second;
        const QByteArray bytes = ReadWholeFile(path, mostDictionaryBytes);
        PhraseTable::Dictionary entries;
        try {
            const opencc::DictPtr dict = dictionaryOf(bytes, type);
            // Where a key has several values, only its default one is kept.
            for (const auto& entry : *dict->GetLexicon())
                entries.push_back({entry->Key(), entry->GetDefault()});
        } catch (const std::bad_alloc&) {
            // Caught ahead of std::exception, its base, or running out of memory would be reported
            // as a bad dictionary.
            throw;
        } catch (const opencc::Exception& error) { // not a std::exception
            refuse(path, QStringLiteral("Not an OpenCC dictionary: %1")
                             .arg(QString::fromLocal8Bit(error.what())));
        } catch (const std::exception& error) {
            refuse(path, QStringLiteral("Not an OpenCC dictionary: %1")
                             .arg(QString::fromLocal8Bit(error.what())));
        }
        return m_read.emplace(path, std::move(entries)).first->second;
    }

    QByteArray m_folder;
    std::map<QByteArray, PhraseTable::Dictionary>& m_read;
};

} // namespace

QByteArray OpenCcDataFolder()
{
    return QByteArrayLiteral(TXTMERGE_OPENCC_DATA_DIR);
}

OpenCcConfiguration ReadOpenCcConfiguration(const QString& name, const QByteArray& dataFolder)
{
    const QByteArray path = dataFolder + '/' + name.toUtf8() + ".json";
    // The path is made first only so that the refusal can name it; nothing is opened before this
    // check.
    if (name.isEmpty() || name.contains(u'/'))
        refuse(path, QStringLiteral("No such conversion"));
    QJsonParseError parsing;
    const QJsonDocument document =
        QJsonDocument::fromJson(ReadWholeFile(path, mostConfigurationBytes), &parsing);
    if (parsing.error != QJsonParseError::NoError || !document.isObject())
        refuse(path, QStringLiteral("Not an OpenCC configuration: %1 at byte %2")
                         .arg(parsing.errorString())
                         .arg(parsing.offset));
    const QJsonObject root = document.object();
    const QJsonObject segmentation = root.value(QLatin1String("segmentation")).toObject();
    // PhraseConverter cuts by the longest key, which is what mmseg means; another kind of
    // segmentation would give other phrases.
    if (segmentation.value(QLatin1String("type")).toString() != QLatin1String("mmseg"))
        refuse(path, QStringLiteral("Not an OpenCC configuration: its segmentation is not by "
                                    "longest phrases (mmseg)"));
    OpenCcConfiguration configuration;
    Reader reader(dataFolder, configuration.dictionaries);
    reader.addLeaves(segmentation.value(QLatin1String("dict")), path, configuration.segmentation);
    for (const QJsonValue& step : root.value(QLatin1String("conversion_chain")).toArray()) {
        // The empty group is added first and then filled in place. A configuration without a chain
        // leaves no groups, and its text passes through unchanged.
        configuration.conversions.emplace_back();
        reader.addLeaves(step.toObject().value(QLatin1String("dict")), path,
                         configuration.conversions.back());
    }
    // Returned in place or moved, and moving a std::map keeps its elements where they are, so the
    // groups' pointers hold. In a copy they would still point into the original.
    return configuration;
}

} // namespace txtmerge
