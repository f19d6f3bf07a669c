/*
 * Checks a search request in a fixed order and returns the first problem it finds. The cheap
 * emptiness tests come before the file system lookups and the regex compile.
 */
#include "common/requestcheck.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/regexsyntax.h"

RequestProblem checkSearchRequest(const SearchRequest &request, const std::string &projectDir)
{
    const TSearchOption &o = request.option;
    if (o.SearchText.empty())
        return RequestProblem::TextEmpty;
    if (o.SearchPath.empty())
        return RequestProblem::DirectoryEmpty;
    if (!vx::directoryExists(o.SearchPath))
        return RequestProblem::DirectoryMissing;
    if (o.SearchExt.empty())
        return RequestProblem::MasksEmpty;
    // This comes before the regex test, so a pattern with a line break is reported as such rather
    // than as invalid.
    if (o.SearchText.find_first_of("\r\n") != std::string::npos)
        return RequestProblem::TextNotOneLine;
    // The pattern is compiled as trimControl leaves it, the same text the search itself uses.
    if (request.flags.Regex && regexFault(vx::trimControl(o.SearchText)))
        return RequestProblem::PatternInvalid;
    if (!o.ProjectName.empty()
        && (!vx::isPlainFileName(o.ProjectName) || !vx::fileExists(projectDir + o.ProjectName)))
        return RequestProblem::ProjectMissing;
    return RequestProblem::None;
}
