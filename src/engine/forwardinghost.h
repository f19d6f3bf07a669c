#pragma once

#include "engine/searchhost.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Passes every call on to another host. A host that changes or watches some of the calls
// derives from it and overrides only those.
class ForwardingHost : public SearchHost
{
public:
    explicit ForwardingHost(SearchHost &inner)
        : m_inner(inner)
    {}

    void setStatusText(int panel, const std::string &text) override
    {
        m_inner.setStatusText(panel, text);
    }
    void setFileLabel(const std::string &text) override { m_inner.setFileLabel(text); }
    void appendFileViewLines(std::vector<std::string> lines) override
    {
        m_inner.appendFileViewLines(std::move(lines));
    }
    void appendResultLines(std::vector<std::string> lines) override
    {
        m_inner.appendResultLines(std::move(lines));
    }
    void setFoundCount(int64_t count) override { m_inner.setFoundCount(count); }
    void fileNotRead(const std::string &path, const std::string &reason) override
    {
        m_inner.fileNotRead(path, reason);
    }
    void notice(const std::string &text) override { m_inner.notice(text); }
    void searchEnded() override { m_inner.searchEnded(); }

protected:
    SearchHost &inner() const { return m_inner; }

private:
    SearchHost &m_inner;
};
