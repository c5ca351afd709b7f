#pragma once

#include <QString>
#include <QStringView>

// The escapes of a JSON string value read as JSON defines them, in one pass
// from the left: \" \\ \/ \b \f \n \r \t and \uXXXX with either case of hex
// digits. A surrogate pair of \u escapes is one character and a lone half is
// U+FFFD; an unknown or cut escape stays as written.
class CJsonEscapes
{
public:
    enum class Form {
        Characters, // every escape becomes the character it stands for
        References  // a \u escape becomes an HTML reference "&#N;" of its code point
    };

    static QString resolve(QStringView text, Form form = Form::Characters);
};
