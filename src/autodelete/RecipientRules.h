#pragma once

// The rules of the recipient screens that need no window: the messages of
// their input checks and the reading of the group chooser's entries.

#include <QString>
#include <initializer_list>

namespace tenmori::autodelete {

// The recipient entry's keys, and those of an address group.
inline const QString kRecipientName = QStringLiteral("userName");
inline const QString kRecipientEmail = QStringLiteral("email");
inline const QString kGroupId = QStringLiteral("groupId");
inline const QString kGroupName = QStringLiteral("groupName");

// The longest name and reading, e-mail address and group name.
inline constexpr int kMaxNameLength = 1024;
inline constexpr int kMaxEmailLength = 256;
inline constexpr int kMaxGroupNameLength = 16;
// The most groups one address may be put in.
inline constexpr int kMaxTickedGroups = 50;

// The message-table text of `code` with its "%s" filled in order.
QString inputMessage(int code, std::initializer_list<const char*> arguments);

// The message for an e-mail field's text as typed (not trimmed), "" when it
// is an address: too long (3276 with `label` and "256") or not of the form
// of an address (3277 with `label`).
QString emailMessage(const QString& email, const char* label);

// The group name of a chooser entry "name(count)": the text before its last
// "(", so a name that holds brackets keeps them; the whole text without one.
QString groupNameOfEntry(const QString& entry);

}  // namespace tenmori::autodelete
