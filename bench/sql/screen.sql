-- A selective screen: Growth and Growth/Income funds with a 5-year return of
-- at least 9, expenses of at most 1.2 and a load of at most 3, funds without
-- a figure passing; in 5-year rank order. The figures are float32 values, so
-- the limit 1.2 is the float32 nearest to it, as the program compares.
SELECT line FROM fund_lines WHERE objective IN (0, 2) AND (ret5 IS NULL OR ret5 >= 9)
    AND (expense IS NULL OR expense <= 1.2000000476837158) AND (load IS NULL OR load <= 3)
ORDER BY rank_ret5, number;
