#pragma once

// A field of a history entry as the operator reads it: named with the
// caption the grids and dialogs give it, its value in the grids' format with
// the locale's separator. The history keeps the record's own names and JSON
// values; the command line prints those unchanged.

#include <QString>
#include <string_view>

namespace zemvalkorta {

// "Мисх, г — канал 1", "Комментарий", "Θx10³ — канал 2"; a name this program
// does not know comes back as it is.
QString FieldCaption(std::string_view field);

// The JSON value text of `field` as shown: "2395,0", "01.03.2024 08:41:00",
// "бетон тяжёлый"; "—" for null (no record, no comment). A value that does not
// have the field's form comes back as it is stored.
QString FieldValueText(std::string_view field, std::string_view value);

}  // namespace zemvalkorta
