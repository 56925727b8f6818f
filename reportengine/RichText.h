#pragma once

#include "TemplateModel.h"

#include <QString>

namespace rpt {

// The text a rich text object holds, from whichever property its designer wrote it to; hex-encoded
// streams are decoded.
QString richSource(const TemplateNode &obj);

// Reads an RTF document into HTML that Qt can lay out: paragraphs, line breaks, bold, italic and
// underline; fonts, colours and pictures are left out. Text that is not RTF gives an empty string and
// itself as plain text. plain receives the text without formatting in either case.
QString richTextToHtml(const QString &source, QString *plain);

} // namespace rpt
