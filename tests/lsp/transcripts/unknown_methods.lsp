# A method outside the table gets no reply, also when it is a request.
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/signatureHelp","params":{"textDocument":{"uri":"file:///a.kest"},"position":{"line":0,"character":0}}}
--> {"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}}
--> {"jsonrpc":"2.0","id":2,"method":"Shutdown"}
--> {"jsonrpc":"2.0","id":3}
--> not json at all
--> {"jsonrpc":"2.0","id":4,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 4, "result": null}
