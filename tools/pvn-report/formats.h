// formats: a report's lines as CSV or JSON records for other programs.
//
// One record per report line (a fund of a fund or risk report, a family of
// a family report), in the report's order: full names, the measures as
// numbers with the float's shortest exact decimal, a missing value as an
// empty CSV field or JSON null. CSV has a header row (RFC 4180 quoting);
// JSON is an array of objects. Both are UTF-8: bytes of a stored name that
// are not UTF-8 become U+FFFD.
#pragma once

#include <cstdio>

struct FundReport;

enum ReportFormat { FORMAT_TEXT, FORMAT_CSV, FORMAT_JSON };

// The records of a fund or risk report (report->funds: int16 fund numbers).
// Lines end in "\r\n" with crlf. false when writing to out failed.
bool format_fund_records(const FundReport *report, ReportFormat format, bool crlf, FILE *out);
// The records of a family report (report->funds: FamilyResult elements).
bool format_family_records(const FundReport *report, ReportFormat format, bool crlf, FILE *out);
