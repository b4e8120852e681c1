;;; ZAV_Parzello.lsp: the drawing editor's commands for the add-in ZAV_Parzello_17_00.
;;;   PARZELLO         opens the dialog beside the drawing (or brings it to the front)
;;;   PARZELLO_BEENDEN closes the dialog, keeps its values and lets the add-in go
;;; Installed beside the add-in's DLL; load it at startup (see the add-in's README).

(vl-load-com)

;; *ZAV_Parzello* holds the add-in's object, created once by its ProgID inside the editor's
;; process and kept, so that every command of this drawing reaches the dialog that its first
;; command opened. Loading the file again keeps it: letting it go would close that dialog unasked.

;; Hands the command word to the add-in: AppCommand with the editor's application object, the
;; word between two "|" and 0 (not modal). Returns AppCommand's result (0: done), or nil when the
;; add-in cannot be created or the call fails; either is told on the command line.
(defun ZAV_Parzello_Command (word / acad result)
  (setq acad (vlax-get-acad-object))
  (if (null *ZAV_Parzello*)
    (setq *ZAV_Parzello*
           (vl-catch-all-apply 'vla-GetInterfaceObject (list acad "ZAV_Parzello_17_00.Application"))))
  (cond
    ((vl-catch-all-error-p *ZAV_Parzello*)
     (princ (strcat "\nZAV_Parzello_17_00 ist nicht installiert: "
                    (vl-catch-all-error-message *ZAV_Parzello*)))
     (setq *ZAV_Parzello* nil))
    (t
     (setq result
            (vl-catch-all-apply 'vlax-invoke-method
                                (list *ZAV_Parzello* 'AppCommand acad (strcat "|" word "|") 0)))
     (if (vl-catch-all-error-p result)
       (progn
         (princ (strcat "\nZAV_Parzello_17_00: " (vl-catch-all-error-message result)))
         nil)
       result))))

(defun c:PARZELLO ()
  (ZAV_Parzello_Command "START_DLG")
  (princ))

;; After UNLOAD_DLL the add-in holds no dialog: its object is let go, and the next PARZELLO
;; creates a new one.
(defun c:PARZELLO_BEENDEN ()
  (if *ZAV_Parzello*
    (progn
      (ZAV_Parzello_Command "UNLOAD_DLL")
      (if *ZAV_Parzello* (vlax-release-object *ZAV_Parzello*))
      (setq *ZAV_Parzello* nil)))
  (princ))

(princ "\nZAV_Parzello_17_00: Befehle PARZELLO und PARZELLO_BEENDEN geladen.")
(princ)
