// helpcompile_family: the family description topics of the help file.
//
// The family report and the fund detail window ask the help viewer for the
// topic "NAME (Family Descriptions)". The help build adds one such topic for
// every family of the open fund database: the description given for the
// family when there is one, otherwise a short factual text made from the
// family's own data (number of funds and their kinds, assets, loads,
// expenses, minimum investments, services, account types, telephone).
//
// Build-time code for the data tool and the tests; the program does not use
// it. It reads the database through the fund data module (mf_open first).
#pragma once

#include "lists/helpcompile.h"

#include <map>
#include <string>
#include <vector>

// Width of the text the help topic window shows beside its scroll bar.
enum { HELP_TEXT_WIDTH = 50 };

// The title of a family's description topic.
std::string help_family_title(const std::string &family_name);

// A factual description of family (a family number of the open database),
// unwrapped: sentences separated by blanks, paragraphs by line feeds.
std::string help_family_facts(int family);

// One topic per family of the open database, in family-table order. Each
// body is the family's entry of descriptions (keyed by the exact family
// name) when it has one, else help_family_facts; either is filled to
// HELP_TEXT_WIDTH. A family whose name cannot make a valid topic title
// (too long, an '@', a leading or trailing blank, empty) gets no topic and a
// line in warnings.
std::vector<HelpExtraTopic>
help_family_topics(const std::map<std::string, std::string> &descriptions,
                   std::vector<std::string> *warnings);
