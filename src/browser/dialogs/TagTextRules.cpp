/*
 * Checks, splits, merges and joins the comma-separated tag texts. checkTagText only judges a text,
 * appendTypedTags turns it into tags, and joinTagNames goes from tags back to text. The functions
 * keep no state between calls.
 */
#include "browser/dialogs/TagTextRules.h"

#include <QStringList>
#include <string>
#include <unordered_set>

#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "ui/Validators.h"

namespace tenmori {

int checkTagText(const QString& text) {
    if (text.isEmpty()) return kOk;
    QString rest = text;
    rest.remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    if (rest.isEmpty()) return kErrTagBlank;
    const QStringList parts = text.split(QLatin1Char(','));
    // split keeps empty parts, so "a,b," counts as 3 here and then fails below on its empty last
    // part.
    if (parts.size() > kMaxTagsPerItem) return kErrTooManyTags;
    for (const QString& part : parts) {
        const int length = lengthTrimmingStringsQvdRule(part);
        if (length == 0) return kErrTagBlank;
        if (length > kMaxTagLength) return kErrTagTooLong;
    }
    return kOk;
}

int appendTypedTags(const QString& text, TagList* list) {
    if (list == nullptr) return kErrBadArgument;
    for (const QString& part : text.split(QLatin1Char(','))) {
        if (part.isEmpty()) continue;
        TagData tag;
        tag.setTagName(part.toUtf8().constData());
        const int rc = list->addTagData(&tag);
        // Tags appended before the failure stay in the list.
        if (rc != kOk) return rc;
    }
    return kOk;
}

int appendTagsWithoutDuplicates(const TagList& first, const TagList& second, TagList* merged) {
    if (merged == nullptr) return kErrBadArgument;
    std::unordered_set<std::string> names;
    // Seeded with what `merged` already holds. Each name added later joins the set too, so a name
    // repeated within one source is also taken once.
    for (int i = 0; i < merged->getCount(); ++i) names.insert(merged->getTagData(i)->getTagName());
    for (const TagList* source : {&first, &second}) {
        for (int i = 0; i < source->getCount(); ++i) {
            const TagData* tag = source->getTagData(i);
            if (!names.insert(tag->getTagName()).second) continue;
            const int rc = merged->addTagData(tag);
            if (rc != kOk) return rc;
        }
    }
    return kOk;
}

QString joinTagNames(const TagList& list) {
    QStringList names;
    for (int i = 0; i < list.getCount(); ++i) names.append(QString::fromUtf8(list.getTagData(i)->getTagName()));
    return names.join(QLatin1Char(','));
}

}  // namespace tenmori
