-- What only a database server gives the showcase (Firebird 3): the deliveries of the suppliers,
-- numbered by a sequence, with columns the server fills by default, and the procedures that
-- accept, cancel and close them. Read by isql with "^" as the statement terminator.
CREATE SEQUENCE S_DELIVERIES^
-- The loaded deliveries keep their own numbers; a new one gets 101, 102, ...
ALTER SEQUENCE S_DELIVERIES RESTART WITH 100^

CREATE EXCEPTION E_DELIVERY_CANCELLED 'Поставка отменена: принять её нельзя'^

CREATE TABLE DELIVERIES (
  ID INTEGER NOT NULL PRIMARY KEY,
  SUPPLIER_ID INTEGER NOT NULL REFERENCES SUPPLIERS (ID),
  DELIVERY_DATE DATE DEFAULT CURRENT_DATE NOT NULL,
  QUANTITY INTEGER DEFAULT 1 NOT NULL,
  RECEIVED INTEGER DEFAULT 0 NOT NULL,
  STATE VARCHAR(20) DEFAULT 'Заказана' NOT NULL,
  NOTE VARCHAR(100)
)^

INSERT INTO DELIVERIES VALUES (1, 1, '2025-03-03', 40, 40, 'Принята', 'Бумага А4')^
INSERT INTO DELIVERIES VALUES (2, 2, '2025-03-10', 100, 0, 'Заказана', 'Ручки и карандаши')^
INSERT INTO DELIVERIES VALUES (3, 4, '2025-03-12', 5, 0, 'Заказана', NULL)^
INSERT INTO DELIVERIES VALUES (4, 3, '2025-03-14', 12, 0, 'Отменена', 'Кофе')^

-- Accepts a delivery: the received quantity (the ordered one when not given) and the state.
CREATE PROCEDURE ACCEPT_DELIVERY (DELIVERY_ID INTEGER, RECEIVED_QTY INTEGER)
AS
BEGIN
  IF (EXISTS (SELECT 1 FROM DELIVERIES WHERE ID = :DELIVERY_ID AND STATE = 'Отменена')) THEN
    EXCEPTION E_DELIVERY_CANCELLED;
  -- Each state is a statement of its own: an IIF of the two literals would pad the shorter one.
  UPDATE DELIVERIES SET RECEIVED = COALESCE(:RECEIVED_QTY, QUANTITY), STATE = 'Принята'
  WHERE ID = :DELIVERY_ID AND COALESCE(:RECEIVED_QTY, QUANTITY) >= QUANTITY;
  UPDATE DELIVERIES SET RECEIVED = :RECEIVED_QTY, STATE = 'Принята частично'
  WHERE ID = :DELIVERY_ID AND :RECEIVED_QTY < QUANTITY;
END^

-- Cancels a delivery that is not accepted yet.
CREATE PROCEDURE CANCEL_DELIVERY (DELIVERY_ID INTEGER)
AS
BEGIN
  UPDATE DELIVERIES SET STATE = 'Отменена'
  WHERE ID = :DELIVERY_ID AND STATE = 'Заказана';
END^

-- Closes every accepted delivery (no parameters).
CREATE PROCEDURE CLOSE_ACCEPTED
AS
BEGIN
  UPDATE DELIVERIES SET STATE = 'Закрыта' WHERE STATE = 'Принята';
END^
