-- The report of every fund: one line per fund in 5-year rank order.
SELECT line FROM fund_lines ORDER BY rank_ret5, number;
