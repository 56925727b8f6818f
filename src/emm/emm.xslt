<?xml version="1.0" encoding="UTF-8"?>
<!-- The human-readable view of an e-Müstahsil Makbuzu: the parties, one row per delivery,
     the deductions by tax and the net amount. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:n="urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"
    exclude-result-prefixes="n cac cbc">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>
  <xsl:decimal-format name="tr" decimal-separator="," grouping-separator="."/>
  <xsl:template name="tl">
    <xsl:param name="v"/>
    <xsl:value-of select="format-number($v, '#.##0,00', 'tr')"/>
  </xsl:template>
  <xsl:template name="date">
    <xsl:param name="d"/>
    <xsl:value-of select="concat(substring($d, 9, 2), '.', substring($d, 6, 2), '.', substring($d, 1, 4))"/>
  </xsl:template>
  <xsl:template match="/n:CreditNote">
    <xsl:variable name="s" select="cac:AccountingSupplierParty/cac:Party"/>
    <xsl:variable name="c" select="cac:AccountingCustomerParty/cac:Party"/>
    <html>
      <head>
        <meta charset="UTF-8"/>
        <title>e-Müstahsil Makbuzu <xsl:value-of select="cbc:ID"/></title>
        <style>
          body { font-family: sans-serif; font-size: 10pt; margin: 1.5em; }
          h1 { font-size: 15pt; text-align: center; margin: 0.5em 0; }
          table { border-collapse: collapse; }
          td, th { padding: 2px 6px; }
          .parties td { vertical-align: top; width: 50%; }
          .lines { width: 100%; margin-top: 1em; }
          .lines th, .lines td { border: 1px solid #444; }
          .num { text-align: right; }
          .totals { margin-left: auto; margin-top: 1em; }
          .totals td { border-bottom: 1px solid #aaa; }
        </style>
      </head>
      <body>
        <h1>e-MÜSTAHSİL MAKBUZU</h1>
        <table class="parties" width="100%">
          <tr>
            <td>
              <b><xsl:value-of select="$s/cac:PartyName/cbc:Name"/></b><br/>
              <xsl:value-of select="$s/cac:PostalAddress/cbc:StreetName"/><br/>
              <xsl:value-of select="concat($s/cac:PostalAddress/cbc:CitySubdivisionName, ' / ', $s/cac:PostalAddress/cbc:CityName)"/><br/>
              Vergi Dairesi: <xsl:value-of select="$s/cac:PartyTaxScheme/cac:TaxScheme/cbc:Name"/><br/>
              VKN: <xsl:value-of select="$s/cac:PartyIdentification/cbc:ID"/>
            </td>
            <td>
              Makbuz No: <b><xsl:value-of select="cbc:ID"/></b><br/>
              Düzenleme: <xsl:call-template name="date"><xsl:with-param name="d" select="cbc:IssueDate"/></xsl:call-template>
              <xsl:value-of select="concat(' ', cbc:IssueTime)"/><br/>
              ETTN: <xsl:value-of select="cbc:UUID"/><br/>
              <xsl:for-each select="cbc:Note"><xsl:value-of select="."/><br/></xsl:for-each>
            </td>
          </tr>
          <tr>
            <td colspan="2">
              <b>Üretici: </b><xsl:value-of select="concat($c/cac:Person/cbc:FirstName, ' ', $c/cac:Person/cbc:FamilyName)"/>
              , T.C. Kimlik No: <xsl:value-of select="$c/cac:PartyIdentification/cbc:ID"/>
            </td>
          </tr>
        </table>
        <table class="lines">
          <tr><th>Sıra</th><th>Tarih</th><th>Ürün</th><th>Miktar</th><th>Birim Fiyat</th><th>Tutar</th><th>Kesintiler</th></tr>
          <xsl:for-each select="cac:CreditNoteLine">
            <tr>
              <td class="num"><xsl:value-of select="cbc:ID"/></td>
              <td><xsl:call-template name="date"><xsl:with-param name="d" select="cac:Delivery/cbc:ActualDeliveryDate"/></xsl:call-template></td>
              <td><xsl:value-of select="cac:Item/cbc:Name"/></td>
              <td class="num"><xsl:value-of select="concat(translate(cbc:CreditedQuantity, '.', ','), ' ', cbc:CreditedQuantity/@unitCode)"/></td>
              <td class="num"><xsl:value-of select="translate(cac:Price/cbc:PriceAmount, '.', ',')"/></td>
              <td class="num"><xsl:call-template name="tl"><xsl:with-param name="v" select="cbc:LineExtensionAmount"/></xsl:call-template></td>
              <td class="num"><xsl:call-template name="tl"><xsl:with-param name="v" select="sum(cac:TaxTotal/cbc:TaxAmount)"/></xsl:call-template></td>
            </tr>
          </xsl:for-each>
        </table>
        <table class="totals">
          <tr><td>Brüt Tutar</td><td class="num"><xsl:call-template name="tl"><xsl:with-param name="v" select="cac:LegalMonetaryTotal/cbc:LineExtensionAmount"/></xsl:call-template> TL</td></tr>
          <xsl:for-each select="cac:TaxTotal/cac:TaxSubtotal">
            <tr>
              <td><xsl:value-of select="concat(cac:TaxCategory/cac:TaxScheme/cbc:Name, ' (%', translate(cbc:Percent, '.', ','), ')')"/></td>
              <td class="num"><xsl:call-template name="tl"><xsl:with-param name="v" select="cbc:TaxAmount"/></xsl:call-template> TL</td>
            </tr>
          </xsl:for-each>
          <tr><td>Kesinti Toplamı</td><td class="num"><xsl:call-template name="tl"><xsl:with-param name="v" select="cac:TaxTotal/cbc:TaxAmount"/></xsl:call-template> TL</td></tr>
          <xsl:for-each select="cac:AllowanceCharge">
            <tr>
              <td><xsl:value-of select="cbc:AllowanceChargeReason"/></td>
              <td class="num"><xsl:if test="cbc:ChargeIndicator = 'false'">-</xsl:if><xsl:call-template name="tl"><xsl:with-param name="v" select="cbc:Amount"/></xsl:call-template> TL</td>
            </tr>
          </xsl:for-each>
          <tr><td><b>Ödenecek Tutar</b></td><td class="num"><b><xsl:call-template name="tl"><xsl:with-param name="v" select="cac:LegalMonetaryTotal/cbc:PayableAmount"/></xsl:call-template> TL</b></td></tr>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
