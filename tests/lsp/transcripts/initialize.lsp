# "initialize" answers the fixed capabilities; the id is written back in decimal.
--> {"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":1,"rootUri":"file:///c%3A/work","capabilities":{}}}
<-- {{raw:initialize_head.txt}}1{{raw:initialize_tail.txt}}
--> {"jsonrpc":"2.0","id":12345,"method":"initialize","params":{"rootUri":null,"capabilities":{"workspace":{"name":"x"}}}}
<-- {{raw:initialize_head.txt}}12345{{raw:initialize_tail.txt}}
# "initialized" is a notification: no reply.
--> {"jsonrpc":"2.0","method":"initialized","params":{}}
--> {"jsonrpc":"2.0","id":2,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 2, "result": null}
