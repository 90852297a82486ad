# Renames over two open files: a taken name is refused with the place that takes it, a
# free one edits both files, and a module's name is not renamed.
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/sizes.kest","languageId":"kest","version":1,"text":"{{file:rename/sizes/sizes.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/sizes.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/user.kest","languageId":"kest","version":1,"text":"{{file:rename/sizes/user.kest}}"}}}
<-- {"jsonrpc": "2.0", "method": "textDocument/publishDiagnostics", "params": {"uri": "file:///w/user.kest", "diagnostics": []}}
--> {"jsonrpc":"2.0","id":1,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/sizes.kest"},"position":{"line":3,"character":9},"newName":"grow"}}
<-- {"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"cannot rename 'shrink' to 'grow': 'grow' is already declared at line 7 of /w/sizes.kest"}}
--> {"jsonrpc":"2.0","id":2,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/user.kest"},"position":{"line":2,"character":20},"newName":"RATE"}}
<-- {"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"cannot rename 'grow' to 'RATE': 'RATE' is already declared at line 3 of /w/sizes.kest"}}
--> {"jsonrpc":"2.0","id":3,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/sizes.kest"},"position":{"line":2,"character":11},"newName":"n"}}
<-- {"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"cannot rename 'RATE' to 'n': 'n' is already declared at line 4 of /w/sizes.kest"}}
--> {"jsonrpc":"2.0","id":4,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/user.kest"},"position":{"line":2,"character":20},"newName":"expand"}}
<-- {"jsonrpc":"2.0","id":4,"result":{"changes":{"file:///w/user.kest":[{"range":{"start":{"line":0,"character":20},"end":{"line":0,"character":24}},"newText":"expand"},{"range":{"start":{"line":2,"character":19},"end":{"line":2,"character":23}},"newText":"expand"}],"file:///w/sizes.kest":[{"range":{"start":{"line":6,"character":7},"end":{"line":6,"character":11}},"newText":"expand"}]}}}
--> {"jsonrpc":"2.0","id":5,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///w/user.kest"},"position":{"line":0,"character":6},"newName":"sizing"}}
<-- {"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"cannot rename 'sizes': it is the name of a module, which is its file's name; rename the file instead"}}
