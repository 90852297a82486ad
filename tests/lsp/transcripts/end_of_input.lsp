# The end of input ends the loop with status 0, without "exit".
--> {"jsonrpc":"2.0","id":3,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 3, "result": null}
exit 0
