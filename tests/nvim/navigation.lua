-- Hover requested by Neovim's own client (which writes every "/" of a URI as "\/"),
-- then rename and formatting through the commands a user runs,
-- vim.lsp.buf.rename() (which first asks "textDocument/prepareRename") and
-- vim.lsp.buf.formatting(); Neovim applies the edits and the text is read back.
local server = os.getenv('KEST_LSP_BIN')
local file = os.getenv('KEST_TEST_FILE')
vim.lsp.set_log_level(os.getenv('KEST_NVIM_LOG') or 'warn')
local WAIT_MS = 20000

local function wait_for(what, condition)
  if not vim.wait(WAIT_MS, condition, 10) then
    error('timed out waiting for ' .. what)
  end
end

local function main()
  local published = 0
  local exit_code = nil
  local client_id = vim.lsp.start_client({
    name = 'kest-lsp',
    cmd = { server },
    root_dir = vim.fn.fnamemodify(file, ':h'),
    flags = { debounce_text_changes = 0 },
    handlers = {
      ['textDocument/publishDiagnostics'] = function() published = published + 1 end,
    },
    on_exit = function(code, signal) exit_code = signal == 0 and code or -signal end,
  })
  if not client_id then error('start_client failed') end
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local buf = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(buf, client_id)
  local client = vim.lsp.get_client_by_id(client_id)
  wait_for('initialize', function() return client.initialized end)
  wait_for('diagnostics after didOpen', function() return published >= 1 end)
  local uri = vim.uri_from_bufnr(buf)

  local hover = client.request_sync('textDocument/hover', {
    textDocument = { uri = uri }, position = { line = 5, character = 17 },
  }, WAIT_MS, buf)
  if not hover or hover.err or not hover.result then error('hover failed: ' .. vim.inspect(hover)) end
  local want_hover = '```kest\nfn area(r: f32) -> f32\n```'
  if hover.result.contents.kind ~= 'markdown' or hover.result.contents.value ~= want_hover then
    error('unexpected hover: ' .. vim.inspect(hover.result))
  end

  local function lines_are(want)
    return function() return vim.deep_equal(vim.api.nvim_buf_get_lines(buf, 0, -1, false), want) end
  end
  local renamed = {
    'fn area(r: f32) -> f32 {', 'return r * r', '}', '',
    'fn main() {', '    let sum = area(2.0)', '    println("{sum}")', '}',
  }
  vim.api.nvim_win_set_cursor(0, { 6, 9 })
  vim.lsp.buf.rename('sum')
  if not vim.wait(WAIT_MS, lines_are(renamed), 10) then
    error('unexpected text after rename: ' .. vim.inspect(vim.api.nvim_buf_get_lines(buf, 0, -1, false)))
  end

  local formatted = vim.deepcopy(renamed)
  formatted[2] = '    return r * r'
  -- Formatting asks for the buffer's own indentation: four blanks.
  vim.bo[buf].expandtab = true
  vim.bo[buf].shiftwidth = 4
  vim.bo[buf].tabstop = 4
  vim.lsp.buf.formatting()
  if not vim.wait(WAIT_MS, lines_are(formatted), 10) then
    error('unexpected text after formatting: ' .. vim.inspect(vim.api.nvim_buf_get_lines(buf, 0, -1, false)))
  end

  client.stop()
  wait_for('server exit', function() return exit_code ~= nil end)
  if exit_code ~= 0 then error('server exited with ' .. tostring(exit_code)) end
end

local ok, err = pcall(main)
if not ok then
  io.stderr:write('FAIL: ' .. tostring(err) .. '\n')
  vim.cmd('cquit 1')
end
vim.cmd('qall!')
