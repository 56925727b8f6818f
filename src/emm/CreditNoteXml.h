#pragma once

#include <QByteArray>

namespace lactora::emm {

struct Document;

// The UBL-TR 1.2.1 CreditNote of an e-Müstahsil Makbuzu (profile EARSIVBELGE, type
// MUSTAHSILMAKBUZ), UTF-8, with our own XSLT embedded for a human-readable view. Amounts are
// the stored ones summed; the document is unsigned (the integrator seals it).
QByteArray creditNoteXml(const Document &document);

// The XSLT that the documents embed.
QByteArray viewXslt();

} // namespace lactora::emm
