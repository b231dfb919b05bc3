#pragma once

#include <string>

namespace tenmori {

class AddressListData;

// The body that registers one address-book entry: the entry's name, reading,
// e-mail addresses (the first always, the further ones when not empty) and
// group ids, as one line of XML without a declaration:
//   <request><address_list count="1"><address><user_name>…</user_name>
//   <furigana>…</furigana><emails count="n"><email>…</email>…</emails>
//   <groups count="g"><group><group_id>…</group_id>…</group></groups>
//   </address></address_list></request>
// ("groups" only when the entry has groups). Every text is escaped, so what
// the user typed stays text and never becomes markup. 0; 9005 for a null
// argument; 9004 when memory runs out.
int makeAddressXml(std::string* xml, const AddressListData* entry);

// The text with "&", "<", ">", "'" and '"' written as entity references.
std::string escapeXmlText(const char* text);

}  // namespace tenmori
