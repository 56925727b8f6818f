#pragma once

#include "TemplateModel.h"

#include <QByteArray>

namespace rpt {

// Reads a template document; false with a message for anything that is not a well-formed report.
bool readTemplateXml(const QByteArray &xml, TemplateNode &root, QString *error);
QByteArray writeTemplateXml(const TemplateNode &root);

} // namespace rpt
