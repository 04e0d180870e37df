-- The family screen with the default wishes (bank withdrawals, telephone
-- transfers, monthly payouts and IRAs): every fund of each family offering
-- them but "Other", the number of funds, assets, average load, expenses and
-- 5-year return, and the most frequent minimum investment (the first fund's
-- value among equals); highest average 5-year return first, families without
-- one last, then by name.
WITH wanted AS (
    SELECT number, name, assets FROM families WHERE name <> 'Other' AND bank_withdrawals
        AND telephone_transfers AND monthly_payouts AND ira),
stats AS (
    SELECT w.number, w.name, w.assets, count(*) AS funds, avg(f.load) AS load,
        avg(f.expense) AS expense, avg(f.ret5) AS ret5
    FROM wanted w JOIN funds f ON f.family = w.number GROUP BY w.number),
modes AS (
    SELECT family, min_investment, row_number() OVER (PARTITION BY family
        ORDER BY count(*) DESC, min(number)) AS place
    FROM funds WHERE min_investment IS NOT NULL AND family IN (SELECT number FROM wanted)
    GROUP BY family, min_investment)
SELECT printf('%!-26.26s %5d %s %s %s %s %s', s.name, s.funds,
    CASE WHEN s.assets IS NULL THEN '     NA' ELSE printf('%7.1f', s.assets) END,
    CASE WHEN s.load IS NULL THEN '    NA' ELSE printf('%6.2f', s.load) END,
    CASE WHEN s.expense IS NULL THEN '    NA' ELSE printf('%6.2f', s.expense) END,
    CASE WHEN m.min_investment IS NULL THEN '     NA'
         ELSE printf('%7s', printf('%,d', CAST(m.min_investment AS INTEGER))) END,
    CASE WHEN s.ret5 IS NULL THEN '    NA' ELSE printf('%6.1f', s.ret5) END)
FROM stats s LEFT JOIN modes m ON m.family = s.number AND m.place = 1
ORDER BY s.ret5 IS NULL, s.ret5 DESC, s.name;
