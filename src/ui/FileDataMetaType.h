#pragma once

#include <QMetaType>

#include "core/FileData.h"

// The models hand out their records as `const FileData*` in a QVariant.
Q_DECLARE_METATYPE(const tenmori::FileData*)
