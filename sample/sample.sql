-- The bundled sample database: eight related tables of an invented trading
-- company. Every row is made here; the order rows come from recursive queries
-- whose arithmetic stands in for chance, so every build gives the same data.
-- Dates are text 'YYYY-MM-DD HH:MM:SS', Booleans -1 (True) and 0 (False),
-- and text compares without regard to case, as the queries of the builder expect.

PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE Categories (
  CategoryID   INTEGER PRIMARY KEY,
  CategoryName VARCHAR(15) NOT NULL COLLATE NOCASE,
  Description  TEXT COLLATE NOCASE
);
INSERT INTO Categories VALUES
  (1, 'Beverages',  'Teas, juices, tonics and cordials'),
  (2, 'Condiments', 'Relishes, pastes, vinegars and spice blends'),
  (3, 'Bakery',     'Breads, crackers and biscuits'),
  (4, 'Dairy',      'Cheeses, butters and yoghurts'),
  (5, 'Grains',     'Flours, rice, oats and pasta'),
  (6, 'Preserves',  NULL),
  (7, 'Produce',    'Dried fruit, nuts and pulses'),
  (8, 'Seafood',    'Smoked, tinned and salted fish');

CREATE TABLE Suppliers (
  SupplierID  INTEGER PRIMARY KEY,
  CompanyName VARCHAR(40) NOT NULL COLLATE NOCASE,
  ContactName VARCHAR(30) COLLATE NOCASE,
  City        VARCHAR(15) COLLATE NOCASE,
  Country     VARCHAR(15) COLLATE NOCASE,
  Phone       VARCHAR(24),
  Fax         VARCHAR(24)
);
INSERT INTO Suppliers VALUES
  (1,  'Halvorsen Mills',          'Ingrid Halvorsen', 'Bergen',     'Norway',      '55-310-442', NULL),
  (2,  'Brightwater Teas',         'Amos Quill',       'Leeds',      'UK',          '0113-490-2210', '0113-490-2211'),
  (3,  'Casa Ortolani',            'Marta Ortolani',   'Parma',      'Italy',       '0521-88-4410', NULL),
  (4,  'Kestrel Bay Fisheries',    'Dana Whitcombe',   'Halifax',    'Canada',      '902-555-0143', '902-555-0144'),
  (5,  'Le Petit Verger',          'Lucien Brasse',    'Angers',     'France',      '02-41-77-10-20', NULL),
  (6,  'Sunfield Growers',         'Rosa Delgado',     'Fresno',     'USA',         '559-555-0187', NULL),
  (7,  'Meadowgate Dairy',         'Colm Farrelly',    'Cork',       'Ireland',     '021-455-9021', '021-455-9022'),
  (8,  'Tanaka Provisions',        'Hiro Tanaka',      'Osaka',      'Japan',       '06-6455-2231', NULL),
  (9,  'Vandermeer Bakkerij',      'Joost Vandermeer', 'Utrecht',    'Netherlands', '030-244-9180', NULL),
  (10, 'Alto Plano Cooperativa',   'Ines Huaman',      'Cusco',      'Peru',        '084-22-7710', NULL),
  (11, 'Northwind-free Spice Co',  'Priya Raman',      'Kochi',      'India',       '0484-236-1100', '0484-236-1101'),
  (12, 'Groszek Foods',            'Pawel Groszek',    'Krakow',     'Poland',      '12-633-4120', NULL);

CREATE TABLE Products (
  ProductID       INTEGER PRIMARY KEY,
  ProductName     VARCHAR(40) NOT NULL COLLATE NOCASE,
  SupplierID      INTEGER REFERENCES Suppliers(SupplierID),
  CategoryID      INTEGER REFERENCES Categories(CategoryID),
  QuantityPerUnit VARCHAR(20) COLLATE NOCASE,
  UnitPrice       CURRENCY,
  UnitsInStock    SMALLINT,
  UnitsOnOrder    SMALLINT,
  ReorderLevel    SMALLINT,
  Discontinued    BOOLEAN NOT NULL
);
INSERT INTO Products VALUES
  (1,  'Fjord Oat Flour',           1,  5, '10 x 1 kg bags',     14.50, 38,  0, 10,  0),
  (2,  'Rye Crispbread',            1,  3, '24 x 250 g',         21.00, 12, 40, 15,  0),
  (3,  'Moorland Black Tea',        2,  1, '20 x 100 g tins',    18.00, 64,  0, 20,  0),
  (4,  'Elderflower Cordial',       2,  1, '12 x 500 ml',        16.75,  0, 30, 10,  0),
  (5,  'Ginger Tonic',              2,  1, '24 x 330 ml',        12.25, 80,  0, 25, -1),
  (6,  'Aged Balsamic Vinegar',     3,  2, '6 x 250 ml',         34.80, 17,  0,  5,  0),
  (7,  'Sun-dried Tomato Paste',    3,  2, '12 x 200 g jars',    11.40, 45, 10, 15,  0),
  (8,  'Hard Sheep Cheese',         3,  4, '1 kg wheel',         42.00,  9, 20, 10,  0),
  (9,  'Smoked Mackerel Fillets',   4,  8, '10 x 200 g',         23.60, 26,  0, 10,  0),
  (10, 'Salt Cod',                  4,  8, '5 kg box',           61.00,  4, 10,  5,  0),
  (11, 'Tinned Brook Trout',        4,  8, '24 x 125 g',         19.90, 55,  0, 20, -1),
  (12, 'Apple Butter',              5,  6, '12 x 300 g jars',    13.20, 31,  0, 10,  0),
  (13, 'Quince Jelly',              5,  6, '12 x 250 g jars',    15.60,  0,  0,  5, -1),
  (14, 'Blackcurrant Preserve',     5,  6, '12 x 340 g jars',    14.10, 22, 15, 10,  0),
  (15, 'Dried Apricots',            6,  7, '20 x 500 g',         27.30, 48,  0, 15,  0),
  (16, 'Roasted Almonds',           6,  7, '10 x 1 kg',          58.00, 14, 20, 10,  0),
  (17, 'Golden Raisins',            6,  7, '25 x 400 g',         22.50, 70,  0, 20,  0),
  (18, 'Cultured Butter',           7,  4, '20 x 250 g',         26.40, 19,  0, 10,  0),
  (19, 'Greek-style Yoghurt',       7,  4, '12 x 500 g',          9.80, 36, 12, 15,  0),
  (20, 'Farmhouse Cheddar',         7,  4, '2.5 kg block',       38.90, 11,  0,  5,  0),
  (21, 'Short-grain Rice',          8,  5, '10 x 2 kg',          24.00, 60,  0, 20,  0),
  (22, 'Miso Paste',                8,  2, '12 x 400 g tubs',    17.70, 27,  0, 10,  0),
  (23, 'Dried Kombu',               8,  7, '20 x 50 g',          31.20,  8, 25, 10,  0),
  (24, 'Sourdough Loaf',            9,  3, '12 loaves',          28.80, 15,  0, 10,  0),
  (25, 'Spiced Windmill Biscuits',  9,  3, '24 x 200 g',         19.20, 44,  0, 15,  0),
  (26, 'Quinoa Grain',              10, 5, '12 x 1 kg',          33.00, 23, 10, 10,  0),
  (27, 'Purple Corn Drink',         10, 1, '24 x 330 ml',        14.40,  0, 48, 20, -1),
  (28, 'Cardamom Pods',             11, 2, '10 x 100 g',         44.50, 13,  0,  5,  0),
  (29, 'Turmeric Root Powder',      11, 2, '20 x 250 g',         20.60, 52,  0, 15,  0),
  (30, 'Buckwheat Groats',          12, 5, '12 x 1 kg',          16.90, 34,  0, 10,  0),
  (31, 'Plum Butter',               12, 6, '12 x 450 g jars',    18.30, NULL, 0, 10, 0),
  (32, 'Pickled Herring',           12, 8, '6 x 700 g jars',     25.50, 21,  6, 10,  0);

CREATE TABLE Customers (
  CustomerID   VARCHAR(5) PRIMARY KEY COLLATE NOCASE,
  CompanyName  VARCHAR(40) NOT NULL COLLATE NOCASE,
  ContactName  VARCHAR(30) COLLATE NOCASE,
  ContactTitle VARCHAR(30) COLLATE NOCASE,
  City         VARCHAR(15) COLLATE NOCASE,
  Region       VARCHAR(15) COLLATE NOCASE,
  PostalCode   VARCHAR(10) COLLATE NOCASE,
  Country      VARCHAR(15) COLLATE NOCASE,
  Phone        VARCHAR(24)
);
INSERT INTO Customers VALUES
  ('ABERD', 'Aberdeen Pantry',           'Moira Keith',      'Owner',                'Aberdeen',  NULL,   'AB10 1XG', 'UK',          '01224-555-201'),
  ('ALPIN', 'Alpine Larder',             'Franz Egger',      'Purchasing Manager',   'Innsbruck', 'Tirol', '6020',     'Austria',     '0512-55-3310'),
  ('BAYLE', 'Bayleaf Market',            'Nadia Osei',       'Sales Agent',          'Boston',    'MA',    '02118',    'USA',         '617-555-0122'),
  ('BELLA', 'Bella Tavola',              'Giulia Ferro',     'Owner',                'Turin',     NULL,   '10121',    'Italy',       '011-55-7812'),
  ('BORDE', 'Bordeaux Fine Foods',       'Henri Lacoste',    'Marketing Manager',    'Bordeaux',  NULL,   '33000',    'France',      '05-56-44-12-90'),
  ('CANAL', 'Canal Street Deli',         'Sam Pereira',      'Owner',                'Manchester', NULL,  'M1 3HU',   'UK',          '0161-555-0177'),
  ('CEDAR', 'Cedar Ridge Grocers',       'Tom Ashby',        'Purchasing Manager',   'Denver',    'CO',    '80202',    'USA',         '303-555-0155'),
  ('DANUB', 'Danube Delicatessen',       'Eva Horvath',      'Accounting Manager',   'Budapest',  NULL,   '1052',     'Hungary',     '1-555-3344'),
  ('ELMWO', 'Elmwood Co-op',             'Grace Lin',        'Sales Representative', 'Vancouver', 'BC',    'V6B 1A1',  'Canada',      '604-555-0190'),
  ('FJELL', 'Fjellstue Handel',          'Bjorn Aas',        'Owner',                'Oslo',      NULL,   '0150',     'Norway',      '22-55-61-40'),
  ('GALWA', 'Galway Bay Stores',         'Niamh Brennan',    'Sales Manager',        'Galway',    NULL,   'H91 E2K3', 'Ireland',     '091-555-412'),
  ('HARBO', 'Harbour Lights Trading',    'Owen Price',       'Sales Agent',          'Cardiff',   NULL,   'CF10 4PA', 'UK',          '029-555-0134'),
  ('IBERI', 'Iberia Gourmet',            'Lucia Navarro',    'Marketing Manager',    'Seville',   NULL,   '41001',    'Spain',       '954-55-2210'),
  ('JUNIP', 'Juniper & Sage',            'Clara Holt',       'Owner',                'Portland',  'OR',    '97205',    'USA',         '503-555-0166'),
  ('KOBEN', 'Kobenhavn Kolonial',        'Mads Lund',        'Purchasing Manager',   'Copenhagen', NULL,  '1050',     'Denmark',     '33-55-12-98'),
  ('LAKES', 'Lakeside Provisions',       'Ruth Kimani',      'Accounting Manager',   'Chicago',   'IL',    '60601',    'USA',         '312-555-0148'),
  ('LIMAS', 'Lima Sabores',              'Jorge Quispe',     'Sales Representative', 'Lima',      NULL,   '15001',    'Peru',        '01-555-7721'),
  ('MAPLE', 'Maple Leaf Fine Foods',     'Claire Dubois',    'Owner',                'Montreal',  'QC',    'H2Y 1C6',  'Canada',      '514-555-0112'),
  ('NORDS', 'Nordstjerne Mat',           'Elin Berg',        'Sales Manager',        'Stockholm', NULL,   '111 52',   'Sweden',      '08-555-2290'),
  ('OROUR', 'O''Rourke Garden Supply',   'Liam O''Rourke',   'Owner',                'Dublin',    NULL,   'D02 X285', 'Ireland',     '01-555-8890'),
  ('PRAGU', 'Prague Pantry',             'Tomas Novak',      'Marketing Manager',    'Prague',    NULL,   '110 00',   'Czechia',     '2-555-4410'),
  ('QUAYS', 'Quayside Wholefoods',       NULL,               NULL,                   'Bristol',   NULL,   'BS1 4DJ',  'UK',          NULL),
  ('RIVER', 'Riverbend Market',          'Hannah Schultz',   'Purchasing Manager',   'Munich',    'Bayern', '80331',   'Germany',     '089-55-7710'),
  ('SAKUR', 'Sakura Shokuhin',           'Yui Mori',         'Sales Agent',          'Kyoto',     NULL,   '600-8001', 'Japan',       '075-555-3120'),
  ('TERRA', 'Terra Nova Alimentos',      'Paulo Reis',       'Owner',                'Porto',     NULL,   '4000-322', 'Portugal',    '22-555-9012'),
  ('UPLAN', 'Upland Farm Shop',          'Bethan Rees',      'Sales Representative', 'Swansea',   NULL,   'SA1 3SN',  'UK',          '01792-555-610'),
  ('VALLE', 'Valle Verde Comercio',      'Ana Morales',      'Accounting Manager',   'Mexico City', NULL, '06000',    'Mexico',      '55-5555-1280'),
  ('WESTE', 'Westerly Wharf Foods',      'Jack Moreau',      'Sales Manager',        'Seattle',   'WA',    '98101',    'USA',         '206-555-0171'),
  ('YARRA', 'Yarra Valley Providore',    'Mia Nguyen',       'Owner',                'Melbourne', 'VIC',   '3000',     'Australia',   '03-5555-1402'),
  ('ZEELA', 'Zeeland Versmarkt',         'Daan Visser',      'Purchasing Manager',   'Middelburg', NULL,  '4331 AA',  'Netherlands', '0118-55-3120');

CREATE TABLE Employees (
  EmployeeID   INTEGER PRIMARY KEY,
  LastName     VARCHAR(20) NOT NULL COLLATE NOCASE,
  FirstName    VARCHAR(10) NOT NULL COLLATE NOCASE,
  Title        VARCHAR(30) COLLATE NOCASE,
  BirthDate    DATETIME,
  HireDate     DATETIME,
  City         VARCHAR(15) COLLATE NOCASE,
  Country      VARCHAR(15) COLLATE NOCASE,
  "Home Phone" VARCHAR(24),
  ReportsTo    INTEGER REFERENCES Employees(EmployeeID),
  Salary       DOUBLE
);
INSERT INTO Employees VALUES
  (1, 'Marsh',     'Olivia',  'Managing Director',    '1968-03-14 00:00:00', '2009-01-05 00:00:00', 'London',     'UK',  '020-555-0101', NULL, 98000.00),
  (2, 'Okafor',    'Daniel',  'Sales Manager',        '1975-11-02 00:00:00', '2011-06-13 00:00:00', 'London',     'UK',  '020-555-0142', 1,    71500.00),
  (3, 'Lindqvist', 'Sara',    'Sales Representative', '1984-07-22 00:00:00', '2014-09-01 00:00:00', 'Reading',    'UK',  '0118-555-0190', 2,   42250.50),
  (4, 'Brennan',   'Patrick', 'Sales Representative', '1979-01-30 00:00:00', '2013-03-18 00:00:00', 'Oxford',     'UK',  NULL,          2,    44100.00),
  (5, 'Haddad',    'Leila',   'Sales Representative', '1990-05-09 00:00:00', '2018-02-26 00:00:00', 'London',     'UK',  '020-555-0177', 2,    39875.25),
  (6, 'Moreno',    'Carlos',  'Inside Sales Coordinator', '1987-12-17 00:00:00', '2016-10-10 00:00:00', 'Slough', 'UK', '01753-555-221', 1,   36500.00),
  (7, 'Kowalski',  'Anna',    'Sales Representative', '1992-08-03 00:00:00', '2020-07-06 00:00:00', 'Seattle',    'USA', '206-555-0193', 2,    47000.00),
  (8, 'Fitzgerald','Ciara',   'Sales Representative', '1983-04-25 00:00:00', '2015-04-20 00:00:00', 'Tacoma',     'USA', '253-555-0118', 2,    45500.75),
  (9, 'Ueda',      'Kenji',   'Sales Representative', NULL,                  '2022-01-10 00:00:00', 'Kirkland',   'USA', NULL,          2,    NULL);

CREATE TABLE Shippers (
  ShipperID   INTEGER PRIMARY KEY,
  CompanyName VARCHAR(40) NOT NULL COLLATE NOCASE,
  Phone       VARCHAR(24)
);
INSERT INTO Shippers VALUES
  (1, 'Swiftline Couriers', '020-555-0300'),
  (2, 'Blue Anchor Freight', '020-555-0311'),
  (3, 'Overland Parcel', NULL);

-- 400 orders from January 2022 on, one every two or three days. Every fifth
-- order has a time of day; the last twelve are not shipped yet.
CREATE TABLE Orders (
  OrderID      INTEGER PRIMARY KEY,
  CustomerID   VARCHAR(5) REFERENCES Customers(CustomerID) COLLATE NOCASE,
  EmployeeID   INTEGER REFERENCES Employees(EmployeeID),
  OrderDate    DATETIME NOT NULL,
  RequiredDate DATETIME,
  ShippedDate  DATETIME,
  ShipVia      INTEGER REFERENCES Shippers(ShipperID),
  Freight      CURRENCY,
  ShipName     VARCHAR(40) COLLATE NOCASE,
  ShipCity     VARCHAR(15) COLLATE NOCASE,
  ShipCountry  VARCHAR(15) COLLATE NOCASE,
  Paid         BOOLEAN NOT NULL
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400),
c(k, id, name, city, country) AS (
  SELECT row_number() OVER (ORDER BY CustomerID) - 1, CustomerID, CompanyName, City, Country FROM Customers),
o(i, day, customer, employee, shipper, freight, clock) AS (
  SELECT i,
         (i * 5 + (i * 7) % 3) / 2,
         (i * 7 + i / 30) % 30,
         1 + (i * 5 + i / 11) % 9,
         1 + (i * 7) % 3,
         round(((i * 7919) % 20000) / 100.0 + 1.5, 2),
         CASE WHEN i % 5 = 0 THEN printf(' %02d:%02d:00', 8 + (i * 3) % 10, (i * 13) % 60) ELSE ' 00:00:00' END
  FROM n)
INSERT INTO Orders
SELECT 20000 + o.i, c.id, o.employee,
       date('2022-01-03', '+' || o.day || ' days') || o.clock,
       date('2022-01-03', '+' || (o.day + 28) || ' days') || ' 00:00:00',
       CASE WHEN o.i > 388 THEN NULL
            ELSE date('2022-01-03', '+' || (o.day + 2 + o.i % 9) || ' days') || ' 00:00:00' END,
       o.shipper, o.freight,
       CASE WHEN o.i % 23 = 0 THEN NULL ELSE c.name END, c.city, c.country,
       CASE WHEN o.i > 388 OR o.i % 13 = 0 THEN 0 ELSE -1 END
FROM o JOIN c ON c.k = o.customer;

-- One to four lines an order, each for another product.
CREATE TABLE "Order Details" (
  OrderID   INTEGER NOT NULL REFERENCES Orders(OrderID),
  ProductID INTEGER NOT NULL REFERENCES Products(ProductID),
  UnitPrice CURRENCY NOT NULL,
  Quantity  SMALLINT NOT NULL,
  Discount  REAL NOT NULL,
  PRIMARY KEY (OrderID, ProductID)
);
WITH RECURSIVE line(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM line WHERE j < 3)
INSERT INTO "Order Details"
SELECT Orders.OrderID,
       1 + ((Orders.OrderID * 11) % 32 + line.j * 9) % 32,
       Products.UnitPrice,
       1 + (Orders.OrderID * 3 + line.j * 7) % 40,
       CASE (Orders.OrderID + line.j) % 6 WHEN 0 THEN 0.1 WHEN 1 THEN 0.05 ELSE 0 END
FROM Orders JOIN line ON line.j <= Orders.OrderID % 4
JOIN Products ON Products.ProductID = 1 + ((Orders.OrderID * 11) % 32 + line.j * 9) % 32;

COMMIT;
