// Turns the two RTF text blocks of a page into the texts the generator
// places on the page. Only the plain text is used: markup that the user
// typed into a block reaches the page unchanged.
#pragma once

#include <wx/string.h>

#include <optional>
#include <string>

class TwRtfToHTML {
public:
    using Data = std::optional<std::string>;  // RTF bytes; none when absent

    // Empties the results, then reads each present block. A block whose text
    // is empty is dropped (becomes absent).
    void buildHTML();

    const Data& data1() const { return m_data1; }
    void setData1(Data data) { m_data1 = std::move(data); }
    const Data& data2() const { return m_data2; }
    void setData2(Data data) { m_data2 = std::move(data); }

    const wxString& resultHTML1() const { return m_resultHTML1; }
    const wxString& resultHTML2() const { return m_resultHTML2; }

private:
    static void readBlock(Data& data, wxString& result);

    Data m_data1;
    Data m_data2;
    wxString m_resultHTML1;
    wxString m_resultHTML2;
};
