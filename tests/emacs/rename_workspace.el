;;; rename_workspace.el --- eglot-rename across a project, files read back from disk  -*- lexical-binding: t -*-
;;
;; Runs in `emacs --batch' on a copy of the rename workspace, made a repository by a
;; `.git' folder: opens main.kest with Eglot, renames `area' with `eglot-rename',
;; saves every buffer and reads the files back.  The declaring file starts with a
;; byte-order mark; a file with an unrelated field and local of that name must not
;; change.

(require 'package)
(setq package-user-dir (expand-file-name "elpa" (getenv "HOME")))
(add-to-list 'package-directory-list "/usr/share/emacs/site-lisp/elpa")
(package-initialize)
(require 'eglot)
(require 'cl-lib)

(defconst kest-test-server (getenv "KEST_LSP_BIN"))
(defconst kest-test-dir (file-name-as-directory (getenv "KEST_TEST_DIR")))
(defconst kest-test-wait 20.0)

(define-derived-mode kest-mode prog-mode "Kest" "Major mode for kest sources.")
(add-to-list 'auto-mode-alist '("\\.kest\\'" . kest-mode))
(add-to-list 'eglot-server-programs `(kest-mode . (,kest-test-server)))
(setq eglot-send-changes-idle-time 0 eglot-autoshutdown nil)

(defun kest-test-fail (format-string &rest args)
  (message "FAIL: %s" (apply #'format format-string args))
  (kill-emacs 1))

(defun kest-test-wait-for (what condition)
  (let ((deadline (+ (float-time) kest-test-wait)))
    (while (not (funcall condition))
      (when (> (float-time) deadline) (kest-test-fail "timed out waiting for %s" what))
      (accept-process-output nil 0.05))))

(defun kest-test-read (file)
  "FILE's bytes as they are on disk."
  (with-temp-buffer
    (set-buffer-multibyte nil)
    (insert-file-contents-literally (expand-file-name file kest-test-dir))
    (buffer-string)))

(defun kest-test-main ()
  (make-directory (expand-file-name ".git" kest-test-dir) t)
  (let ((rooms (kest-test-read "rooms.kest")))
    (find-file (expand-file-name "main.kest" kest-test-dir))
    (apply #'eglot (eglot--guess-contact))
    (kest-test-wait-for "the server" (lambda () (eglot-current-server)))
    (unless (equal (file-name-as-directory (expand-file-name (project-root (eglot--project (eglot-current-server)))))
                   kest-test-dir)
      (kest-test-fail "the project root is %s" (project-root (eglot--project (eglot-current-server)))))
    ;; The cursor on `area' in `println(area(c.radius))'.
    (goto-char (point-min))
    (forward-line 5)
    (forward-char 12)
    ;; Eglot asks before it edits several files; the user answers yes.
    (cl-letf (((symbol-function 'y-or-n-p) (lambda (&rest _) t)))
      (eglot-rename "surface"))
    (save-some-buffers t)
    (let ((geometry (kest-test-read "geometry.kest"))
          (main (kest-test-read "main.kest"))
          (report (kest-test-read "report.kest")))
      (unless (string-prefix-p "\357\273\277pub fn surface(r: f32) -> f32 {" geometry)
        (kest-test-fail "geometry.kest holds %S" geometry))
      (unless (equal main (concat "use geometry::{surface, make_circle}\n\nfn main() {\n"
                                  "    let c = make_circle(2.0)\n"
                                  "    println(\"{surface(1.0)} {c.radius}\")\n"
                                  "    println(surface(c.radius))\n}\n"))
        (kest-test-fail "main.kest holds %S" main))
      (unless (and (string-match-p "use geometry::{surface}" report)
                   (string-match-p "let area = 3\\.0" report))
        (kest-test-fail "report.kest holds %S" report))
      (unless (equal (kest-test-read "rooms.kest") rooms)
        (kest-test-fail "rooms.kest was changed")))
    (eglot-shutdown (eglot-current-server))))

(condition-case err
    (kest-test-main)
  (error (kest-test-fail "%S" err)))
(kill-emacs 0)
