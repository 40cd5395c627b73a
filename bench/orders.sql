-- The benchmark table: 100,000 orders of 8 columns of every kind the layer
-- tells apart (whole numbers, texts, reals, dates, Booleans, Nulls and empty texts).
CREATE TABLE Orders (Id INTEGER PRIMARY KEY, Customer VARCHAR(40), City TEXT, Amount REAL,
  Qty INTEGER, Ordered DATETIME, Shipped BOOLEAN, Note TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO Orders
SELECT i,
       'Customer ' || (i % 997),
       CASE i % 5 WHEN 0 THEN 'Berlin' WHEN 1 THEN 'São Paulo' WHEN 2 THEN 'Oslo' WHEN 3 THEN 'New York' ELSE 'Lyon' END,
       round((i % 10007) * 1.37, 2),
       i % 50,
       strftime('%Y-%m-%d %H:%M:%S', 1600000000 + i * 617, 'unixepoch'),
       i % 2,
       CASE WHEN i % 7 = 0 THEN NULL WHEN i % 11 = 0 THEN '' ELSE 'note, "quoted" ' || i END
FROM n;
