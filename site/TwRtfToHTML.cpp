/*
 * Extracts each present RTF block's plain text into its result; buildHTML clears both results
 * first, so an absent or textless block leaves its result empty.
 */
#include "TwRtfToHTML.h"

#include "TwRtf.h"

void TwRtfToHTML::buildHTML() {
    m_resultHTML1.clear();
    m_resultHTML2.clear();
    readBlock(m_data1, m_resultHTML1);
    readBlock(m_data2, m_resultHTML2);
}

void TwRtfToHTML::readBlock(Data& data, wxString& result) {
    if (!data) return;
    const std::string text = TwRtfToPlainText(*data);
    if (text.empty()) {
        data.reset();
        return;
    }
    result = wxString::FromUTF8(text.data(), text.size());
}
