# "shutdown" only replies: requests after it are still answered, and "exit" ends with 0.
--> {"jsonrpc":"2.0","id":4,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 4, "result": null}
--> {"jsonrpc":"2.0","id":5,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///nowhere.kest"},"position":{"line":0,"character":0}}}
<-- {"jsonrpc": "2.0", "id": 5, "result": null}
--> {"jsonrpc":"2.0","id":6,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 6, "result": null}
--> {"jsonrpc":"2.0","method":"exit"}
exit 0
