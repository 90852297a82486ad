# Ids come back exactly as written: a string stays the same string (escapes as
# written), a number keeps all its digits and its form, null stays null.
--> {"jsonrpc":"2.0","id":"7","method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": "7", "result": null}
--> {"jsonrpc":"2.0","id":"a\/b \"c\"","method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": "a\/b \"c\"", "result": null}
--> {"jsonrpc":"2.0","id":null,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": null, "result": null}
--> {"jsonrpc":"2.0","id":0,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 0, "result": null}
--> {"jsonrpc":"2.0","id":99999999999,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 99999999999, "result": null}
--> {"jsonrpc":"2.0","id":123456789012345678901234567890,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///none.kest"},"position":{"line":0,"character":0}}}
<-- {"jsonrpc": "2.0", "id": 123456789012345678901234567890, "result": null}
--> {"jsonrpc":"2.0","id":-3,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": -3, "result": null}
# Key order as Neovim writes it, white space around the id, a fraction kept as written.
--> {"id"	:  8.5 ,"params":{},"method":"shutdown","jsonrpc":"2.0"}
<-- {"jsonrpc": "2.0", "id": 8.5, "result": null}
--> {"jsonrpc":"2.0","id":2147483647,"method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": 2147483647, "result": null}
# Without an id a message is a notification: no answer, whatever its method.
--> {"jsonrpc":"2.0","method":"shutdown"}
--> {"jsonrpc":"2.0","method":"textDocument/hover","params":{"textDocument":{"uri":"file:///none.kest"},"position":{"line":0,"character":0}}}
--> {"jsonrpc":"2.0","method":"textDocument/unknownThing"}
# An id that is an object, an array or a boolean makes no request: the error has the id null.
--> {"jsonrpc":"2.0","id":{"n":1},"method":"shutdown"}
<-- {"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid request: an id is a number, a string or null"}}
--> {"jsonrpc":"2.0","id":true,"method":"shutdown"}
<-- {"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"invalid request: an id is a number, a string or null"}}
# A string id with a raw control byte comes back re-encoded, so that the answer is JSON.
raw: Content-Length: 48\r\n\r\n{"jsonrpc":"2.0","id":"a\x01b","method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": "a\u0001b", "result": null}
--> {"jsonrpc":"2.0","id":"last","method":"shutdown"}
<-- {"jsonrpc": "2.0", "id": "last", "result": null}
