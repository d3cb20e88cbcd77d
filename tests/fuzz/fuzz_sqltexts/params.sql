SELECT * FROM T WHERE A = :A AND B = ? -- :C
 AND D = ':E' /* :F */ AND G = :G