/*
 * Writes a request's SOAP envelope with libxml2 and returns it as text. One shared instance serves
 * all calls, and each call builds and frees its own document. The namespaces are declared on the
 * root Envelope. A Header or Body is added only when its element list is non-empty, and each
 * non-null record builds its own node under its element name. The tree is then dumped indented as
 * UTF-8.
 */
#include "addition/API/VelkorAPISoapBinding_envelope.h"

#include "addition/API/SOAPFault.h"
#include "platform/base/Log.h"

VelkorAPISoapBinding_envelope& VelkorAPISoapBinding_envelope::sharedInstance() {
  static VelkorAPISoapBinding_envelope envelope;
  return envelope;
}

std::string VelkorAPISoapBinding_envelope::serializedFormUsingHeaderElements(const Elements& headerElements,
                                                                            const Elements& bodyElements,
                                                                            const std::string& apiNamespace) const {
  xmlDocPtr doc = xmlNewDoc((const xmlChar*)"1.0");
  if (!doc) {
    platform::Log("Error creating the xml document tree");
    return {};
  }
  // Element names repeat (every list item, every field of every record): intern them once.
  doc->dict = xmlDictCreate();
  xmlNodePtr root = xmlNewDocNode(doc, nullptr, (const xmlChar*)"Envelope", nullptr);
  xmlDocSetRootElement(doc, root);
  // The root itself takes the soap prefix; the others are only declared so that record nodes can
  // use them.
  xmlNsPtr soap = xmlNewNs(root, (const xmlChar*)kSOAP11EnvelopeNamespace, (const xmlChar*)"soap");
  xmlSetNs(root, soap);
  xmlNsPtr xsl = xmlNewNs(root, (const xmlChar*)kXSLTNamespace, (const xmlChar*)"xsl");
  xmlNewNs(root, (const xmlChar*)kXMLSchemaInstanceNamespace, (const xmlChar*)"xsi");
  xmlNewNs(root, (const xmlChar*)kXMLSchemaNamespace, (const xmlChar*)"xsd");
  xmlNewNs(root, (const xmlChar*)apiNamespace.c_str(), (const xmlChar*)kAPINamespacePrefix);
  // Adds the xsl:version="1.0" attribute on the root.
  xmlNewNsProp(root, xsl, (const xmlChar*)"version", (const xmlChar*)"1.0");

  auto section = [&](const char* name, const Elements& elements) {
    if (elements.empty()) return;
    xmlNodePtr node = xmlNewDocNode(doc, soap, (const xmlChar*)name, nullptr);
    xmlAddChild(root, node);
    for (const auto& [element, record] : elements) {
      // Null records are skipped, and a record that yields no node adds nothing, so the section
      // element can stay empty.
      if (!record) continue;
      if (xmlNodePtr child = record->xmlNodeForDoc(doc, element, {})) xmlAddChild(node, child);
    }
  };
  section("Header", headerElements);
  section("Body", bodyElements);

  xmlChar* buf = nullptr;
  int size = 0;
  // The last argument 1 asks for indentation. If the dump fails, buf stays null and the result is
  // empty.
  xmlDocDumpFormatMemoryEnc(doc, &buf, &size, "UTF-8", 1);
  std::string out = buf ? std::string((const char*)buf, size_t(size)) : std::string();
  xmlFree(buf);
  xmlFreeDoc(doc);
  return out;
}
