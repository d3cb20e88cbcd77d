-- The tables the showcase adds to the demo's order data: the suppliers, whose card uses every kind
-- of field of the record edit dialog, and the units of measure, edited as a plain table.
CREATE TABLE SUPPLIERS (
  ID INTEGER NOT NULL PRIMARY KEY,
  NAME VARCHAR(100) NOT NULL,
  KIND VARCHAR(30),
  CITY VARCHAR(50),
  PHONE VARCHAR(30),
  EMAIL VARCHAR(60),
  SITE VARCHAR(100),
  GOODS_ID INTEGER REFERENCES GOODS (ID),
  CONTRACT_NO INTEGER,
  CONTRACT_DATE DATE,
  LAST_CALL DATETIME,
  DISCOUNT NUMERIC(6, 2),
  RATING INTEGER,
  ACTIVE VARCHAR(3),
  NOTES TEXT,
  LOGO VARCHAR(255),
  CHECKED VARCHAR(20),
  MENU_ITEM VARCHAR(60)
);

CREATE TABLE UNITS (
  CODE VARCHAR(10) NOT NULL PRIMARY KEY,
  NAME VARCHAR(50) NOT NULL,
  FACTOR INTEGER
);
CREATE INDEX UNITS_NAME ON UNITS (NAME);
CREATE INDEX UNITS_FACTOR ON UNITS (FACTOR);

INSERT INTO SUPPLIERS VALUES (1, 'ООО «Бумажный двор»', 'Производитель', 'Архангельск', '+7 8182 40-00-01',
  'sales@bumdvor.ru', 'https://bumdvor.ru', 1, 1, '2025-01-15', '2025-03-02 10:30:00', 5.00, 4, 'Да',
  'Поставляет бумагу А4 и А3.', NULL, 'Проверен', 'Справочники.Клиенты');
INSERT INTO SUPPLIERS VALUES (2, 'АО «Пишущие принадлежности»', 'Дистрибьютор', 'Казань', '+7 843 200-10-20',
  'opt@pishem.ru', NULL, 4, 2, '2025-02-20', NULL, 7.50, 5, 'Да', NULL, NULL, NULL, NULL);
INSERT INTO SUPPLIERS VALUES (3, 'ИП Орлов К. С.', 'Дилер', 'Тверь', NULL, NULL, NULL, 12, 3, '2025-06-01', NULL,
  0.00, 2, 'Нет', 'Кофе и хозяйственные товары.', NULL, NULL, NULL);
INSERT INTO SUPPLIERS VALUES (4, 'ООО «Офис-Техника»', 'Дистрибьютор', 'Самара', '+7 846 300-40-50',
  'info@office-tech.ru', 'https://office-tech.ru', 11, 4, '2025-09-10', NULL, 3.00, 3, 'Да', NULL,
  '%REMOTE_PATH%\logo.bmp', NULL, NULL);

INSERT INTO UNITS VALUES ('шт', 'Штука', 1);
INSERT INTO UNITS VALUES ('пачка', 'Пачка', 500);
INSERT INTO UNITS VALUES ('уп', 'Упаковка', 1);

-- The goods' archive, whose window runs a button procedure of each plug-in library; its note is
-- the field with INSERTONLY.
CREATE TABLE GOODS_ARCHIVE (
  ID INTEGER NOT NULL PRIMARY KEY,
  NAME VARCHAR(100) NOT NULL,
  UNIT VARCHAR(10),
  NOTE VARCHAR(100)
);
INSERT INTO GOODS_ARCHIVE VALUES (1, 'Бумага А4, 500 листов', 'пачка', 'Первая запись архива');
