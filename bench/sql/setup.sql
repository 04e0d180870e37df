-- What a careful user adds to the exported tables for the four reports:
-- indexes for every fund in 5-year rank order, funds by objective in rank
-- order, funds by family, and the risk analysis's groups and measures; and
-- a view giving each fund's report line as pvn-report prints it.
CREATE INDEX funds_rank_ret5 ON funds(rank_ret5);
CREATE INDEX funds_objective ON funds(objective, rank_ret5);
CREATE INDEX funds_family ON funds(family);
CREATE INDEX funds_risk ON funds(grp, bull, bear, load, ret5);
CREATE VIEW fund_lines AS SELECT *, printf('%!-26.26s  %-3s%s%s%s%s%s%s%s', name, objective_code,
    CASE WHEN yield IS NULL THEN '    NA' ELSE printf('%6.1f', yield) END,
    CASE WHEN ret1 IS NULL THEN '    NA' ELSE printf('%6.1f', ret1) END,
    CASE WHEN ret3 IS NULL THEN '    NA' ELSE printf('%6.1f', ret3) END,
    CASE WHEN ret5 IS NULL THEN '    NA' ELSE printf('%6.1f', ret5) END,
    CASE WHEN ret10 IS NULL THEN '    NA' ELSE printf('%6.1f', ret10) END,
    CASE WHEN load IS NULL THEN '   NA' ELSE printf('%5.1f', load) END,
    CASE WHEN expense IS NULL THEN '   NA' ELSE printf('%5.1f', expense) END) AS line
FROM funds;
ANALYZE;
