-- The risk analysis for age 40, an 8-year horizon and profile answer 3
-- (weight 3, screening 30%, 5-year returns, no specialty or international
-- funds): each fund's risk and score, the 30% of candidates nearest the
-- tolerance in risk order, listed by score, highest first.
-- The tolerance: ((3 * 0.4 - 0.4) + ((80 - 40) / 48 + 0.25) + (8 / 10 + 0.2)) / 3.
WITH p AS (SELECT (0.8 + (40 * 0.020833333333333332 + 0.25) + 1.0) / 3 AS t, 0.3 AS w, 8.0 AS years),
-- Every candidate's risk from the covering index (grp, bull, bear, load, ret5).
c AS MATERIALIZED (
    SELECT number, abs((bull - 25.0) * p.w / 43.0) + abs((1 - p.w) * (bear - 4.0) / -18.7) AS risk
    FROM funds, p WHERE grp IN (0, 1, 4, 5, 6) AND bull IS NOT NULL AND bear IS NOT NULL
        AND load IS NOT NULL AND ret5 IS NOT NULL),
-- i: the place (from 0) of the first fund above the tolerance; the centre is
-- the fund before it when that one is nearer.
k AS (
    SELECT (SELECT count(*) FROM c) AS n, (SELECT count(*) FROM c, p WHERE risk <= p.t) AS i,
        (SELECT max(risk) FROM c, p WHERE risk <= p.t) AS below,
        (SELECT min(risk) FROM c, p WHERE risk > p.t) AS above),
centre AS (
    SELECT n, max(n * 30 / 100, 1) AS m,
        CASE WHEN i >= n THEN n - 1 WHEN i > 0 AND p.t - below < above - p.t THEN i - 1
             ELSE i END AS c
    FROM k, p),
win AS (
    SELECT number, risk FROM c ORDER BY risk, number
    LIMIT (SELECT m FROM centre)
    OFFSET (SELECT max(0, min(c - m / 2, n - m)) FROM centre))
SELECT line FROM win JOIN fund_lines f USING (number), p
ORDER BY ((pow(pow(1 + ret5 / 100, p.years) * (1 - load / 100), 1 / p.years) - 1) * 100 - 7.6)
    / (6.6 * max(risk, p.t)) / 2 + (bull - 25.0) / (43.0 * max(risk, p.t)) / 2 DESC, number;
