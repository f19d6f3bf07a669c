#pragma once

#include "common/searchparam.h"

#include <string>

// The checks a search request passes before a search starts, in the order the search start
// applies them; the first that fails is reported. Each front end words the failure itself.
enum class RequestProblem {
    None,
    TextEmpty,
    DirectoryEmpty,
    DirectoryMissing, // not an existing directory
    MasksEmpty,
    TextNotOneLine, // a line break in the search text: no result line could hold it
    PatternInvalid, // a regular expression the engine refuses; regexFault() says why
    ProjectMissing, // ProjectName names no file in the project directory
};

// projectDir ends in "/"; the project check applies only to a request that names a project.
RequestProblem checkSearchRequest(const SearchRequest &request, const std::string &projectDir);
